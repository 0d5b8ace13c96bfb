<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
<context>
    <name>listDevice</name>
    <message>
        <source>设备列表</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>清空显示设备</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>查找设备</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>清除历史设备</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选定(默认第一个设备)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手动新增Ip</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
