<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English renderings of the formScanContiue form texts. -->
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>formScanContiue</name>
    <message>
        <source>继续扫描</source>
        <translation>Continue scanning</translation>
    </message>
    <message>
        <source>玻璃平台是否继续扫描...........</source>
        <translation>Continue scanning from the glass?</translation>
    </message>
    <message>
        <source>(重新放入纸张)继续扫描</source>
        <translation>(Place the next originals) Continue</translation>
    </message>
    <message>
        <source>完成扫描</source>
        <translation>Finish scanning</translation>
    </message>
</context>
</TS>
