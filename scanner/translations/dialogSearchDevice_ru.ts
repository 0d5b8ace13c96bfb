<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="zh_CN">
<context>
    <name>dialogSearchDevice</name>
    <message>
        <source>查找设备</source>
        <translation>Поиск устройства</translation>
    </message>
    <message>
        <source>正在查找设备.....</source>
        <translation>Идёт поиск устройств.....</translation>
    </message>
</context>
</TS>
