// The panel's text table in three languages and the language set-up.
#include "setting.h"

#include "common/kivCommonDef.h"
#include "common/kivLog.h"
#include "common/uiLanguage.h"
#include "common/uiTranslator.h"
#include "common/wekcommon.h"
#include "ui_setting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QSignalBlocker>

namespace {

using TextRow = uiTextRow<stSetUiLanguageShow>;

// Each row names a member of stSetUiLanguageShow with its English, Russian and Chinese text, in
// that order; fillUiTexts copies the column for the chosen language into that member.
const TextRow kTextRows[] = {
    {&stSetUiLanguageShow::strFeeder, "feeder", "Автоподатчик", "送稿器"},
    {&stSetUiLanguageShow::strPlaten, "platen", "Планшет", "玻璃台"},
    {&stSetUiLanguageShow::strAuto, "auto", "Авто", "自动"},
    {&stSetUiLanguageShow::strSkipBlankPage, "skip blank page", "Пропустить пустую страницу", "跳过空白页"},
    {&stSetUiLanguageShow::strNone, "none", "Нет", "无"},
    {&stSetUiLanguageShow::strFullColor, "fullcolor", "Цвет", "彩色"},
    {&stSetUiLanguageShow::strGrayscale, "grayscale", "Степень серого", "灰度"},
    {&stSetUiLanguageShow::strMonochrome, "monochrome", "Чёрно - белый", "黑白"},
    {&stSetUiLanguageShow::strPageTip, "tips:color 100dpi:100 pages 300dpi:85 pages 600dpi:55 pages",
     // The first two "cтраниц" begin with a Latin "c", as the device's own texts do.
     "Подсказка: Цвет 100dpi: 100 cтраниц; 300dpi: 85 cтраниц; 600dpi: 55 страниц",
     "备注：彩色100dpi:可扫100页 300dpi:可扫85页 600dpi:可扫55页"},
    {&stSetUiLanguageShow::strWarn, "warn", "Подсказка", "提示"},
    {&stSetUiLanguageShow::strNoConfigFile, "not find config file", "Не найден профиль", "没有找到配置文件"},
    {&stSetUiLanguageShow::strDelete, "del", "Убрать", "删除"},
    {&stSetUiLanguageShow::strSave, "save", "Сохранить", "保存"},
    {&stSetUiLanguageShow::strText, "text", "Текст", "文本"},
    {&stSetUiLanguageShow::strMsg600dpiColor, "600dpi Color scanning Please select jpeg/pdf format",
     "600dpi Цвет сканирование,Выберите формат jpeg/pdf", "600dpi彩色扫描、请使用jpeg/pdf格式"},
    {&stSetUiLanguageShow::strMsgMonoPdf, "Color mode black and white - please scan in PDF format",
     "Черно - белый - используйте формат pdf для сканирования", "色彩模式黑白--请使用pdf格式扫描"},
    {&stSetUiLanguageShow::strMsgLegalFeeder, "legal size please use the feeder to scan",
     "legal Размер, Сканирование пожалуйста Автоподатчик", "legal尺寸、请选择送稿器扫描"},
    {&stSetUiLanguageShow::strMsgScanJpgFirst, "Please scan generate jpg first", "Сначала сканируйте JPG",
     "请先扫描生成jpg"},
    {&stSetUiLanguageShow::strInvoice, "invoice", "Счета - фактуры", "发票纵向"},
    {&stSetUiLanguageShow::strInvoiceLandscape, "invoice_r", "Горизонтальный счет", "发票横向"},
    {&stSetUiLanguageShow::strSimplex, "simplex", "Односторонний", "单面"},
    {&stSetUiLanguageShow::strDuplex, "duplex", "Двусторонняя", "双面"},
    {&stSetUiLanguageShow::strDuplexManual, "duplex(manual)", "Двусторонняя(ручная)", "双面(手动)"},
    {&stSetUiLanguageShow::strEncryptPdf, "encrypt Pdf", "Шифрование Pdf", "加密Pdf"},
    {&stSetUiLanguageShow::strCompactPdf, "compact Pdf", "Сжатие Pdf", "压缩Pdf"},
    {&stSetUiLanguageShow::strSearchablePdf, "searchable Pdf", "Поиск Pdf", "可搜索Pdf"},
    {&stSetUiLanguageShow::strYes, "yes", "Да", "是"},
    {&stSetUiLanguageShow::strNo, "no", "Нет", "否"},
    {&stSetUiLanguageShow::strCancel, "cacel", "Отмена", "取消"},
    {&stSetUiLanguageShow::strClearPicsAsk, "is need clear scan pic?", "уверены, что хотите удалить изображения?",
     "需要清空图片吗"},
    {&stSetUiLanguageShow::strSelectFolder, "Select folder", "Выбрать папку", "选择文件夹"},
    {&stSetUiLanguageShow::strPdfPwdRule,
     "Encrypt PDF password rules, passwords are uppercase and lowercase letters or numbers, with a length of 0-32",
     "Правила шифрования PDF, пароль - это буква или число, длина 0-32",
     "加密pdf密码规则、密码是大小写字母或者数字、长度为0-32"},
    {&stSetUiLanguageShow::strJoinPictureUnreadable, "No PDF was made: this picture cannot be read:\n",
     "PDF не создан: не удаётся прочитать изображение:\n", "未生成pdf、无法读取此图片:\n"},
};

// The plain look that replaces the skin's buttons and boxes when the
// configuration asks for no style sheet of its own.
const char *const kPlainRules[] = {
    "QGroupBox{border: 1px solid;border-color: rgb(142, 169, 219);border-radius: 5px;margin-top: 10px;}",
    "QGroupBox:title{font-size: 7pt;color: rgb(142, 169, 219);subcontrol-position: top center;top: -10px;}",
    "QLabel{border: 1px solid ;border-color: rgb(142, 169, 219);border-radius: 5px;color:black;}",
    // The tip line beside the apply button is no field: no frame, empty or not.
    "#labelShowText{border: none;}",
    "QLineEdit{selection-background-color:rgb(142, 169, 219);border: 1px solid;border-radius: 3px;}",
    "QLineEdit:hover{border-color:rgb(142, 169, 219);}",
    "QLineEdit:focus{border-color:rgb(142, 169, 219);}",
    "QPushButton{color: #000000;/*文字颜色*/background-color:rgb(142,169,219);border: 1px solid;"
    "border-color: rgb(142, 169, 219);border-radius: 3px;}",
    "QPushButton:disabled{border: 1px solid #f2f3f5;border-radius: 5px;color: #86909c;background-color: #f2f3f5;}",
    "QPushButton:hover,QPushButton:checked,QPushButton:pressed{background-color: rgb(255,255,255);border-radius: 8px;}",
};
// Appended to whatever rules were gathered, so with the plain look the two preview buttons get the
// plain rules plus this height, and without it they get this height alone.
const char kRussianButtonHeight[] = "QPushButton{max-height: 80px;min-height: 40px;}";

// Case-insensitive: "yes", "Yes" and "YES" all count; any other text, empty included, does not.
bool isYes(const QString &text)
{
    return text.toUpper() == QLatin1String("YES");
}

} // namespace

// Keeps the language name as given, then fills the texts for the language that uiLanguageOf maps
// it to.
void fillSetUiLanguageShow(stSetUiLanguageShow &texts, const QString &language)
{
    const UiLanguage lang = uiLanguageOf(language);
    texts.strLanguage = language;
    fillUiTexts(texts, kTextRows, lang);
}

// Sets the panel's look, texts and language and skin choices from wekCommon's settings.
// initSetUiShowEn relies on the stLanShow texts and on the listExposureModeItems this leaves
// behind.
void setting::initLanguageShow()
{
    const QString language = wekCommon::getLanguageShow();
    ui->btnGetRoi->hide();
    ui->btnCancelRoi->hide();

    QStringList rules;
    // A UiQss of "no", in any case, joins the plain rules into one sheet and puts it on each tab
    // and button listed.
    if (wekCommon::getUiQss().toUpper() == QLatin1String("NO")) {
        for (const char *rule : kPlainRules)
            rules << QString::fromUtf8(rule);
        const QString plain = rules.join(QString());
        QWidget *const styled[] = {ui->tabScanSet, ui->btnScanArgsSet, ui->tabSysSet,     ui->tabPreSet,
                                   ui->btnSysSet,  ui->btnGetPreview,  ui->btnGetRoi,     ui->btnCancelRoi,
                                   ui->btnClearPreview};
        for (QWidget *widget : styled)
            widget->setStyleSheet(plain);
    }

    const UiLanguage lang = uiLanguageOf(language);
    int languageIndex = 0;
    // English selects language index 1 and Russian index 2, and both hide the push-scan group; any
    // other language keeps index 0.
    if (lang == UiLanguage::English || lang == UiLanguage::Russian) {
        ui->btnGetRoi->hide();
        ui->btnCancelRoi->hide();
        ui->gBPushScan->hide();
        languageIndex = lang == UiLanguage::English ? 1 : 2;
    }
    if (lang == UiLanguage::Russian) {
        rules << QString::fromLatin1(kRussianButtonHeight);
        const QString russian = rules.join(QString());
        ui->btnGetPreview->setStyleSheet(russian);
        ui->btnClearPreview->setStyleSheet(russian);
    }
    fillSetUiLanguageShow(stLanShow, language);

    const QString path = uiTranslator::filePathFor(language);
    KIV_LOG_INFO("lan path is {}", path);
    // The check only logs; applyFile gets the path either way.
    if (QFileInfo::exists(path))
        qDebug() << "find";
    {
        // cbLanguage is blocked while it is retranslated and reset, so its handler does not run
        // for these changes.
        const QSignalBlocker blockLanguage(ui->cbLanguage);
        uiTranslator::applyFile(path, [this] { ui->retranslateUi(this); });

        // English with a UiShowOne of yes cuts the combo to a single English item, and
        // languageIndex is then unused.
        if (lang == UiLanguage::English && isYes(wekCommon::getUiShowOne())) {
            KIV_LOG_INFO("only show english choose");
            ui->cbLanguage->clear();
            ui->cbLanguage->addItem(QStringLiteral("English"));
        } else {
            if (lang == UiLanguage::English)
                KIV_LOG_INFO("show all Language choose");
            ui->cbLanguage->setCurrentIndex(languageIndex);
        }
    }
    {
        const QSignalBlocker blockSkin(ui->comSkin);
        const int skin = wekCommon::getUiSkinType();
        // startupSettings gives 0 for blue and 1 or 2 for the two red cases; 2 is shown as index
        // 1, so both red skins share the second item.
        ui->comSkin->setCurrentIndex(skin == 2 ? 1 : skin);
    }

    // The general choices put these back after an Hb7 set-up.
    listExposureModeItems.clear();
    // Captured after retranslateUi, so the saved items are in the current language.
    for (int i = 0; i < ui->comExposureMode->count(); ++i)
        listExposureModeItems << ui->comExposureMode->itemText(i);
    bTextsReady = true;
}
