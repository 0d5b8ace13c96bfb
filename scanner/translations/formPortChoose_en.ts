<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>formPortChoose</name>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>端口(选择扫描仪设备)</source>
        <translation>Port (choose the scanner)</translation>
    </message>
    <message>
        <source>使用本地usb端口</source>
        <translation>Use the local USB port</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>自动搜索扫描仪</source>
        <translation>Search for scanners automatically</translation>
    </message>
    <message>
        <source>指定扫描仪ip</source>
        <translation>Scanner IP address</translation>
    </message>
    <message>
        <source>查找设备</source>
        <translation>Find device</translation>
    </message>
    <message>
        <source>确定(选定设备)</source>
        <translation>OK (use this device)</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
