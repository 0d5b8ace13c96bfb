<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>VariateDialog</name>
    <message>
        <source>提示</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>输出变量不能等于输入变量</source>
        <translation>The output variable cannot equal the input variable</translation>
    </message>
    <message>
        <source>输入对象 (Input src): </source>
        <translation>Input src: </translation>
    </message>
    <message>
        <source>输出变量 (Output dst): </source>
        <translation>Output dst: </translation>
    </message>
    <message>
        <source>只能输入英文及数字</source>
        <translation>Only English letters and digits</translation>
    </message>
    <message>
        <source>变量值1（int flipCode1）：</source>
        <translation>Value 1 (int flipCode1):</translation>
    </message>
    <message>
        <source>变量值2（int flipCode2）：</source>
        <translation>Value 2 (int flipCode2):</translation>
    </message>
    <message>
        <source>变量值3（int flipCode3）：</source>
        <translation>Value 3 (int flipCode3):</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
