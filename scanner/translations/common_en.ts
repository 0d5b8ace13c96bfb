<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Texts shared by several windows. Each window adds its own <context>_en.ts beside this file. -->
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
</TS>
