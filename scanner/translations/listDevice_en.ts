<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>listDevice</name>
    <message>
        <source>设备列表</source>
        <translation>Device list</translation>
    </message>
    <message>
        <source>清空显示设备</source>
        <translation>Clear shown devices</translation>
    </message>
    <message>
        <source>查找设备</source>
        <translation>Find devices</translation>
    </message>
    <message>
        <source>清除历史设备</source>
        <translation>Clear history devices</translation>
    </message>
    <message>
        <source>选定(默认第一个设备)</source>
        <translation>Choose (first device by default)</translation>
    </message>
    <message>
        <source>手动新增Ip</source>
        <translation>Add IP manually</translation>
    </message>
</context>
</TS>
