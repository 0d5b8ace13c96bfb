<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
<context>
    <name>setting</name>
    <message>
        <source>设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 参数设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>扫描参数设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>常用设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>色彩模式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>彩色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>灰度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>黑白</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>原稿来源</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>玻璃台</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>送稿器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>100</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>150</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>200</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>300</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>400</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>600</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>原稿尺寸</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件格式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pdf</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>jpeg</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tiff</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pdfa</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>加密pdf</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>压缩pdf</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>可搜索pdf</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>xps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>双面模式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>单面</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>双面</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>曝光模式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文本打印照片</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打印照片</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文本照片</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>照片</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>曝光等级</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>特殊设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>压缩方式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mmr</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>压缩率</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>低</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中等</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>高</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>扫描模式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>跳过空白页</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>翻页方向</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>书本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>便笺</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>平台连续扫描</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>是</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>否</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>原稿介质</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正常1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正常2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>厚1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>厚2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>薄</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pdf密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>防止渗透</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>扫描文件命名规则</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>前缀</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>日期</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>YYMMDD</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>时间</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;jpg照片才有流水号&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>流水号(jpeg用)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;重启生效&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>英语</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>俄文</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(重启程序生效)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>皮肤</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>蓝色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>红色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>推扫描</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>开启推扫描功能(网络)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>日志管理</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>生成日志(重启程序生效)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>日志导出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pdf合成(jpeg)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>需合成的图片张数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>合成pdf</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>清空历史图片</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID卡扫描</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>开启id卡扫描(玻璃平台)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>预览</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获得预览(a4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取扫描范围</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消扫描范围</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>清空预览</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>测试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>测试管理</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打开测试模式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>检测区域边框设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>颜色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>红</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>蓝</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>绿</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>黑</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>上</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>左</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>右</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取测试模板图片</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取检测区域</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取不检测区域</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>彩色正误差</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>彩色负误差</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
