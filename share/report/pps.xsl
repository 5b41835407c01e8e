<?xml version="1.0" encoding="UTF-8"?>
<!-- The conformity assessment protocol of one circuit. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="common.xsl"/>
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:template match="/">
    <xsl:call-template name="document">
      <xsl:with-param name="title">Protokol posouzení shody</xsl:with-param>
      <xsl:with-param name="numberLabel">Číslo PPS:</xsl:with-param>
      <xsl:with-param name="number" select="/elvor/protokol/@PPS"/>
      <xsl:with-param name="withTables" select="true()"/>
    </xsl:call-template>
  </xsl:template>
</xsl:stylesheet>
