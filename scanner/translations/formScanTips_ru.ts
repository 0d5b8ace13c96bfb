<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Russian renderings of the formScanTips form texts. -->
<TS version="2.1" language="ru_RU" sourcelanguage="zh_CN">
<context>
    <name>formScanTips</name>
    <message>
        <source>扫描</source>
        <translation>Сканирование</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Подсказка</translation>
    </message>
    <message>
        <source>tips....</source>
        <translation>Подсказка....</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>ОК</translation>
    </message>
</context>
</TS>
