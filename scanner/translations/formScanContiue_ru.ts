<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Russian renderings of the formScanContiue form texts. -->
<TS version="2.1" language="ru_RU" sourcelanguage="zh_CN">
<context>
    <name>formScanContiue</name>
    <message>
        <source>继续扫描</source>
        <translation>Продолжить сканирование</translation>
    </message>
    <message>
        <source>玻璃平台是否继续扫描...........</source>
        <translation>Продолжить сканирование со стекла?</translation>
    </message>
    <message>
        <source>(重新放入纸张)继续扫描</source>
        <translation>(Положите следующие оригиналы) Продолжить</translation>
    </message>
    <message>
        <source>完成扫描</source>
        <translation>Завершить сканирование</translation>
    </message>
</context>
</TS>
