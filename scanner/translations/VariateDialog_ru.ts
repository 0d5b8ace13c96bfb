<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="zh_CN">
<context>
    <name>VariateDialog</name>
    <message>
        <source>提示</source>
        <translation>Подсказка</translation>
    </message>
    <message>
        <source>输出变量不能等于输入变量</source>
        <translation>Выходная переменная не может совпадать с входной</translation>
    </message>
    <message>
        <source>输入对象 (Input src): </source>
        <translation>Входной объект (Input src): </translation>
    </message>
    <message>
        <source>输出变量 (Output dst): </source>
        <translation>Выходная переменная (Output dst): </translation>
    </message>
    <message>
        <source>只能输入英文及数字</source>
        <translation>Только латинские буквы и цифры</translation>
    </message>
    <message>
        <source>变量值1（int flipCode1）：</source>
        <translation>Значение 1 (int flipCode1):</translation>
    </message>
    <message>
        <source>变量值2（int flipCode2）：</source>
        <translation>Значение 2 (int flipCode2):</translation>
    </message>
    <message>
        <source>变量值3（int flipCode3）：</source>
        <translation>Значение 3 (int flipCode3):</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>ОК</translation>
    </message>
</context>
</TS>
