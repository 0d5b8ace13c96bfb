<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The formScanTips form texts are Chinese already: no renderings. -->
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
<context>
    <name>formScanTips</name>
    <message>
        <source>扫描</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tips....</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
