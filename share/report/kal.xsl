<?xml version="1.0" encoding="UTF-8"?>
<!-- The calibration sheet of one circuit with its measured values. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="common.xsl"/>
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:template match="/">
    <xsl:call-template name="document">
      <xsl:with-param name="title">Kalibrační list</xsl:with-param>
      <xsl:with-param name="numberLabel">Číslo kalibrace:</xsl:with-param>
      <xsl:with-param name="number" select="/elvor/protokol/@cislKal"/>
      <xsl:with-param name="withTables" select="true()"/>
    </xsl:call-template>
  </xsl:template>
</xsl:stylesheet>
