<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>dialogMessagebox</name>
    <message>
        <source>提示</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>提示：</source>
        <translation>Tip:</translation>
    </message>
    <message>
        <source>3s</source>
        <translation>3s</translation>
    </message>
</context>
</TS>
