<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="zh_CN">
<context>
    <name>QWaiting</name>
    <message>
        <source>等待界面</source>
        <translation>Ожидание</translation>
    </message>
    <message>
        <source>正在重新连接................</source>
        <translation>Повторное подключение................</translation>
    </message>
</context>
</TS>
