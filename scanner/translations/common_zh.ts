<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Texts shared by several windows. Each window adds its own <context>_zh.ts beside this file. -->
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
</TS>
