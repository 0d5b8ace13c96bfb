<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="zh_CN">
<context>
    <name>formPortChoose</name>
    <message>
        <source>端口</source>
        <translation>Порт</translation>
    </message>
    <message>
        <source>端口(选择扫描仪设备)</source>
        <translation>Порт (выбор сканера)</translation>
    </message>
    <message>
        <source>使用本地usb端口</source>
        <translation>Использовать локальный порт USB</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>自动搜索扫描仪</source>
        <translation>Автоматический поиск сканера</translation>
    </message>
    <message>
        <source>指定扫描仪ip</source>
        <translation>Указать IP-адрес сканера</translation>
    </message>
    <message>
        <source>查找设备</source>
        <translation>Найти устройство</translation>
    </message>
    <message>
        <source>确定(选定设备)</source>
        <translation>OK (выбрать устройство)</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
</context>
</TS>
