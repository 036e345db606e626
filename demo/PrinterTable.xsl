<?xml version="1.0" encoding="utf-8"?>
<!-- The demo's printer records as a short text table: name, pages printed, whether
     the printer is the default one, and the totals. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="utf-8"/>
  <xsl:variable name="spaces" select="'                    '"/>

  <!-- The text left-aligned in 14 columns, the number right-aligned in 6. -->
  <xsl:template name="row">
    <xsl:param name="name"/>
    <xsl:param name="pages"/>
    <xsl:param name="default"/>
    <xsl:value-of select="substring(concat($name, $spaces), 1, 14)"/>
    <xsl:value-of select="substring(concat($spaces, $pages), string-length($pages) + 15, 6)"/>
    <xsl:value-of select="concat('  ', $default, '&#10;')"/>
  </xsl:template>

  <xsl:template match="/PrinterList">
    <xsl:call-template name="row">
      <xsl:with-param name="name" select="'Printer'"/>
      <xsl:with-param name="pages" select="'Pages'"/>
      <xsl:with-param name="default" select="'Default'"/>
    </xsl:call-template>
    <xsl:for-each select="Printer">
      <xsl:call-template name="row">
        <xsl:with-param name="name" select="@Name"/>
        <xsl:with-param name="pages" select="string(@Pages)"/>
        <xsl:with-param name="default">
          <xsl:choose>
            <xsl:when test="@Default = 'TRUE'">yes</xsl:when>
            <xsl:otherwise>no</xsl:otherwise>
          </xsl:choose>
        </xsl:with-param>
      </xsl:call-template>
    </xsl:for-each>
    <xsl:value-of select="concat(count(Printer), ' printers, ', sum(Printer/@Pages), ' pages')"/>
  </xsl:template>
</xsl:stylesheet>
