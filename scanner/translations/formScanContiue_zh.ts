<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The formScanContiue form texts are Chinese already: no renderings. -->
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
<context>
    <name>formScanContiue</name>
    <message>
        <source>继续扫描</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>玻璃平台是否继续扫描...........</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(重新放入纸张)继续扫描</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>完成扫描</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
