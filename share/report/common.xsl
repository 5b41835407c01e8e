<?xml version="1.0" encoding="UTF-8"?>
<!-- The parts every document of the calibration report shares: the LaTeX preamble, the
     escaping of the protocol's texts, the identity of the device and circuit, the protocol
     header and the measurement tables. The table rows arrive as LaTeX rows already escaped;
     every other text is escaped here, so a customer's name with "&", "%" or "\" prints as typed
     and cannot act as LaTeX markup. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>

  <xsl:template name="esc">
    <xsl:param name="s"/>
    <xsl:if test="string-length($s) &gt; 0">
      <xsl:variable name="c" select="substring($s, 1, 1)"/>
      <xsl:choose>
        <xsl:when test="$c = '\'">\textbackslash{}</xsl:when>
        <xsl:when test="contains('&amp;%$#_{}', $c)">\<xsl:value-of select="$c"/></xsl:when>
        <xsl:when test="$c = '~'">\textasciitilde{}</xsl:when>
        <xsl:when test="$c = '^'">\textasciicircum{}</xsl:when>
        <xsl:when test="$c = '&quot;'">\textquotedbl{}</xsl:when>
        <xsl:when test="$c = '°'">$^\circ$</xsl:when>
        <xsl:otherwise><xsl:value-of select="$c"/></xsl:otherwise>
      </xsl:choose>
      <xsl:call-template name="esc">
        <xsl:with-param name="s" select="substring($s, 2)"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <!-- A text whose parts are separated by `sep`, each part escaped, the parts joined by `join`. -->
  <xsl:template name="split">
    <xsl:param name="s"/>
    <xsl:param name="sep"/>
    <xsl:param name="join"/>
    <xsl:choose>
      <xsl:when test="contains($s, $sep)">
        <xsl:call-template name="esc">
          <xsl:with-param name="s" select="normalize-space(substring-before($s, $sep))"/>
        </xsl:call-template>
        <xsl:value-of select="$join"/>
        <xsl:call-template name="split">
          <xsl:with-param name="s" select="substring-after($s, $sep)"/>
          <xsl:with-param name="sep" select="$sep"/>
          <xsl:with-param name="join" select="$join"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="esc">
          <xsl:with-param name="s" select="normalize-space($s)"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="field">
    <xsl:param name="label"/>
    <xsl:param name="value"/>
    <xsl:if test="string-length(normalize-space($value)) &gt; 0">
      <xsl:value-of select="$label"/><xsl:text> &amp; </xsl:text>
      <xsl:call-template name="esc"><xsl:with-param name="s" select="$value"/></xsl:call-template>
      <xsl:text>\\&#10;</xsl:text>
    </xsl:if>
  </xsl:template>

  <xsl:template name="preamble">
    <xsl:text>\documentclass[a4paper,10pt]{article}
\usepackage[utf8]{inputenc}
\usepackage[T1]{fontenc}
\usepackage{lmodern}
\usepackage[czech]{babel}
\usepackage[margin=18mm]{geometry}
\usepackage{graphicx}
\usepackage{longtable}
\newsavebox{\tablebox}
% A wide table is shrunk to the text width; a narrow one keeps its size.
\newcommand{\fittable}[1]{\sbox{\tablebox}{#1}\ifdim\wd\tablebox>\textwidth\resizebox{\textwidth}{!}{\usebox{\tablebox}}\else\usebox{\tablebox}\fi}
\pagestyle{plain}
\begin{document}
</xsl:text>
  </xsl:template>

  <xsl:template name="identity">
    <xsl:variable name="p" select="/elvor/protokol"/>
    <xsl:text>\noindent\begin{tabular}{@{}ll@{}}&#10;</xsl:text>
    <xsl:call-template name="field"><xsl:with-param name="label">Měřidlo:</xsl:with-param>
      <xsl:with-param name="value" select="concat(/elvor/info/@model, ' ', /elvor/info/@typ)"/></xsl:call-template>
    <xsl:call-template name="field"><xsl:with-param name="label">Výrobní číslo:</xsl:with-param>
      <xsl:with-param name="value" select="/elvor/info/@serialNum"/></xsl:call-template>
    <xsl:call-template name="field"><xsl:with-param name="label">Okruh:</xsl:with-param>
      <xsl:with-param name="value" select="concat(/elvor/info/@okruh, ' ', /elvor/common/@NazevOkruhu)"/></xsl:call-template>
    <xsl:call-template name="field"><xsl:with-param name="label">Aplikace:</xsl:with-param>
      <xsl:with-param name="value" select="/elvor/info/@aplikace"/></xsl:call-template>
    <xsl:if test="string-length(normalize-space($p/@zakaznik)) &gt; 0">
      <xsl:text>Zákazník: &amp; \parbox[t]{11cm}{</xsl:text>
      <xsl:call-template name="split">
        <xsl:with-param name="s" select="$p/@zakaznik"/>
        <xsl:with-param name="sep" select="'\'"/>
        <xsl:with-param name="join" select="'\\ '"/>
      </xsl:call-template>
      <xsl:text>}\\&#10;</xsl:text>
    </xsl:if>
    <xsl:call-template name="field"><xsl:with-param name="label">Umístění:</xsl:with-param>
      <xsl:with-param name="value" select="$p/@umisteni"/></xsl:call-template>
    <xsl:call-template name="field"><xsl:with-param name="label">Datum přijetí:</xsl:with-param>
      <xsl:with-param name="value" select="$p/@datumPrijeti"/></xsl:call-template>
    <xsl:call-template name="field"><xsl:with-param name="label">Datum měření:</xsl:with-param>
      <xsl:with-param name="value" select="$p/@datumMereni"/></xsl:call-template>
    <xsl:call-template name="field"><xsl:with-param name="label">Datum vystavení:</xsl:with-param>
      <xsl:with-param name="value" select="$p/@datumVystaveni"/></xsl:call-template>
    <xsl:call-template name="field"><xsl:with-param name="label">Podmínky měření:</xsl:with-param>
      <xsl:with-param name="value" select="concat($p/@teplota, ' °C, ', $p/@vlhkost, ' %')"/></xsl:call-template>
    <xsl:text>\end{tabular}&#10;&#10;</xsl:text>
  </xsl:template>

  <xsl:template name="etalons">
    <xsl:variable name="p" select="/elvor/protokol"/>
    <xsl:if test="string-length(concat($p/@etalon1, $p/@etalon2, $p/@etalon3, $p/@etalon4, $p/@etalon5, $p/@etalon6, $p/@etalon7, $p/@etalon8)) &gt; 0">
      <xsl:text>\subsection*{Etalony}&#10;\begin{itemize}&#10;</xsl:text>
      <xsl:for-each select="$p/@etalon1 | $p/@etalon2 | $p/@etalon3 | $p/@etalon4 | $p/@etalon5 | $p/@etalon6 | $p/@etalon7 | $p/@etalon8">
        <xsl:if test="string-length(normalize-space(.)) &gt; 0">
          <xsl:text>\item </xsl:text>
          <xsl:call-template name="split">
            <xsl:with-param name="s" select="."/>
            <xsl:with-param name="sep" select="'&amp;'"/>
            <xsl:with-param name="join" select="', '"/>
          </xsl:call-template>
          <xsl:text>&#10;</xsl:text>
        </xsl:if>
      </xsl:for-each>
      <xsl:text>\end{itemize}&#10;</xsl:text>
    </xsl:if>
  </xsl:template>

  <!-- One measurement table: its heading texts, then its rows in their numbering. -->
  <xsl:template match="*" mode="table">
    <xsl:param name="title"/>
    <xsl:if test="@je = 'ano'">
      <xsl:text>\subsection*{</xsl:text><xsl:value-of select="$title"/><xsl:text>}&#10;</xsl:text>
      <xsl:for-each select="@Q | @Qk | @p | @tk | @t | @pt | @Z | @K">
        <xsl:if test="string-length(normalize-space(.)) &gt; 0">
          <xsl:value-of select="."/><xsl:text>\quad </xsl:text>
        </xsl:if>
      </xsl:for-each>
      <xsl:text>&#10;&#10;\noindent\fittable{\begin{tabular}{</xsl:text>
      <xsl:value-of select="@format"/>
      <xsl:text>}\hline&#10;</xsl:text>
      <xsl:for-each select="@*[starts-with(name(), 'X')]">
        <xsl:sort select="substring(name(), 2)" data-type="number"/>
        <xsl:value-of select="."/>
        <xsl:if test="not(starts-with(., '\hline'))"><xsl:text> \hline</xsl:text></xsl:if>
        <xsl:text>&#10;</xsl:text>
      </xsl:for-each>
      <xsl:text>\end{tabular}}&#10;&#10;</xsl:text>
    </xsl:if>
  </xsl:template>

  <xsl:template name="tables">
    <xsl:apply-templates select="/elvor/tlak1" mode="table"><xsl:with-param name="title">Tlak a teplota 1</xsl:with-param></xsl:apply-templates>
    <xsl:apply-templates select="/elvor/tlak2" mode="table"><xsl:with-param name="title">Tlak a teplota 2</xsl:with-param></xsl:apply-templates>
    <xsl:apply-templates select="/elvor/tlak3" mode="table"><xsl:with-param name="title">Tlak a teplota 3</xsl:with-param></xsl:apply-templates>
    <xsl:apply-templates select="/elvor/tlak4" mode="table"><xsl:with-param name="title">Tlak a teplota 4</xsl:with-param></xsl:apply-templates>
    <xsl:apply-templates select="/elvor/tlak5" mode="table"><xsl:with-param name="title">Tlak a teplota 5</xsl:with-param></xsl:apply-templates>
    <xsl:apply-templates select="/elvor/tlak6" mode="table"><xsl:with-param name="title">Tlak a teplota 6</xsl:with-param></xsl:apply-templates>
    <xsl:apply-templates select="/elvor/teplota" mode="table"><xsl:with-param name="title">Teploty</xsl:with-param></xsl:apply-templates>
    <xsl:apply-templates select="/elvor/prutok" mode="table"><xsl:with-param name="title">Průtok</xsl:with-param></xsl:apply-templates>
    <xsl:apply-templates select="/elvor/tkond" mode="table"><xsl:with-param name="title">Teplota kondenzátu</xsl:with-param></xsl:apply-templates>
    <xsl:apply-templates select="/elvor/qkond" mode="table"><xsl:with-param name="title">Průtok kondenzátu</xsl:with-param></xsl:apply-templates>
    <xsl:apply-templates select="/elvor/suma" mode="table"><xsl:with-param name="title">Sumy</xsl:with-param></xsl:apply-templates>
  </xsl:template>

  <xsl:template name="signature">
    <xsl:variable name="p" select="/elvor/protokol"/>
    <xsl:if test="string-length(normalize-space($p/@poznamka)) &gt; 0">
      <xsl:text>\paragraph{Poznámka:} </xsl:text>
      <xsl:call-template name="esc"><xsl:with-param name="s" select="$p/@poznamka"/></xsl:call-template>
      <xsl:text>&#10;&#10;</xsl:text>
    </xsl:if>
    <xsl:text>\vspace{1cm}\noindent Metrolog: </xsl:text>
    <xsl:call-template name="esc"><xsl:with-param name="s" select="$p/@metrolog"/></xsl:call-template>
    <xsl:text>\hfill Sestaveno: </xsl:text>
    <xsl:call-template name="esc"><xsl:with-param name="s" select="/elvor/sestaven"/></xsl:call-template>
    <xsl:text>&#10;\end{document}&#10;</xsl:text>
  </xsl:template>

  <xsl:template name="document">
    <xsl:param name="title"/>
    <xsl:param name="numberLabel"/>
    <xsl:param name="number"/>
    <xsl:param name="withTables" select="true()"/>
    <xsl:call-template name="preamble"/>
    <xsl:text>\begin{center}{\Large\bfseries </xsl:text><xsl:value-of select="$title"/>
    <xsl:text>}\\[2mm]&#10;</xsl:text>
    <xsl:value-of select="$numberLabel"/><xsl:text> </xsl:text>
    <xsl:call-template name="esc"><xsl:with-param name="s" select="$number"/></xsl:call-template>
    <xsl:text>\end{center}&#10;&#10;</xsl:text>
    <xsl:call-template name="identity"/>
    <xsl:call-template name="etalons"/>
    <xsl:if test="$withTables">
      <xsl:call-template name="tables"/>
    </xsl:if>
    <xsl:call-template name="signature"/>
  </xsl:template>
</xsl:stylesheet>
