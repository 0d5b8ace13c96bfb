<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English renderings of the formScanTips form texts. -->
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>formScanTips</name>
    <message>
        <source>扫描</source>
        <translation>scan</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>tip</translation>
    </message>
    <message>
        <source>tips....</source>
        <translation>tips....</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
