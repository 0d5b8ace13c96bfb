<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
<context>
    <name>VariateDialog</name>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出变量不能等于输入变量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输入对象 (Input src): </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出变量 (Output dst): </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>只能输入英文及数字</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>变量值1（int flipCode1）：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>变量值2（int flipCode2）：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>变量值3（int flipCode3）：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
