<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="zh_CN">
<context>
    <name>QProgressWidget</name>
    <message>
        <source>正在查找设备......</source>
        <translation>Поиск устройств......</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>Поиск</translation>
    </message>
</context>
</TS>
