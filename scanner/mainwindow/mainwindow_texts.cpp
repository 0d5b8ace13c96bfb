// The main window's text table and the translation of its form.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "common/uiLanguage.h"
#include "common/uiTranslator.h"
#include "common/wekcommon.h"
#include "ui_mainwindow.h"

#include <QDebug>
#include <QFileInfo>
#include <QPushButton>
#include <QStyle>

namespace {

using TextRow = uiTextRow<stMainUiLanguageShow>;

// Every text the window's code shows, in English, Russian and Chinese.
const TextRow kTextRows[] = {
    {&stMainUiLanguageShow::strScan, "scan", "Сканирование", "扫描"},
    {&stMainUiLanguageShow::strScanEnd, "scan end", "Конец сканирования", "扫描结束"},
    {&stMainUiLanguageShow::strScanning, "scanning..please wait", "Сканирование...подождите", "正在扫描中....请等待"},
    {&stMainUiLanguageShow::strPage, "Page", "Страница", "纸张"},
    {&stMainUiLanguageShow::strDeviceState, "DeviceState", "Устройство", "设备状态"},
    {&stMainUiLanguageShow::strErrState, "ErrState", "отказ", "故障状态"},
    {&stMainUiLanguageShow::strPaperSize, "PaperSize", "Размер бумаги", "纸盒"},
    {&stMainUiLanguageShow::strTonerVolumn, "TonerVolumn", "Картридж", "墨盒"},
    {&stMainUiLanguageShow::strDeviceOffline, "DeviceState:disconnet-->please reconnect the device", "Статус устройства: Не в сети --> Повторно подключите устройство", "设备状态:脱机-->请重新连接设备"},
    {&stMainUiLanguageShow::strPdfPwdRule, "The PDF password may hold only letters and digits, 0 to 32 characters", "Пароль PDF может содержать только буквы и цифры, от 0 до 32 символов", "PDF密码只能由字母和数字组成、长度0到32位"},
    {&stMainUiLanguageShow::strDisconnect, "disconnect", "Не в сети", "脱机"},
    {&stMainUiLanguageShow::strNone, "none", "Нет", "无"},
    {&stMainUiLanguageShow::strRun, "run", "Работает", "运行"},
    {&stMainUiLanguageShow::strDown, "down", "Работает", "down"},
    {&stMainUiLanguageShow::strIdle, "idle", "Простой", "空闲"},
    {&stMainUiLanguageShow::strWarn, "warn", "предупреждение", "警告"},
    {&stMainUiLanguageShow::strSleep, "sleep", "Спи", "休眠"},
    {&stMainUiLanguageShow::strType, " type:", " страницы:", " 类型:"},
    {&stMainUiLanguageShow::strBlack, "black:", "Чёрный:", "黑色:"},
    {&stMainUiLanguageShow::strCyan, "cyane:", "Синий цвет:", "青色:"},
    {&stMainUiLanguageShow::strMagenta, "magenta:", "Пин Хун:", "红色:"},
    {&stMainUiLanguageShow::strYellow, "yellow:", "Жёлтый:", "黄色:"},
    {&stMainUiLanguageShow::strPlaten, "platen", "Планшет", "玻璃台"},
    {&stMainUiLanguageShow::strFeeder, "feeder", "Автоподатчик", "送稿器"},
    {&stMainUiLanguageShow::strScale, "Scale", "Масштаб", "缩放"},
    {&stMainUiLanguageShow::strInsert, "insert", "Вставить", "插入"},
    {&stMainUiLanguageShow::strTip, "tip", "Подсказка", "提示"},
    {&stMainUiLanguageShow::strUsbUnplugged, "USB unplugged, please reconnect", "USB не подключен, пожалуйста, подключите заново", "usb 拔出、请重新连接"},
    {&stMainUiLanguageShow::strOpen, "open", "Открыть", "打开"},
    {&stMainUiLanguageShow::strFail, "fail", "Ошибка", "失败"},
    {&stMainUiLanguageShow::strMessage, "message", "Информация", "消息"},
    {&stMainUiLanguageShow::strCheckConnect, "disconnect, please check if the device is connected", "Проверьте, подключено ли устройство.", "脱机请检查设备是否连接"},
    {&stMainUiLanguageShow::strSelectFolder, "Select folder", "Выбрать папку", "选择文件夹"},
    {&stMainUiLanguageShow::strNoWritePermission, "The dir not have write permission. Please change the directory", "Папка не имеет прав на запись, пожалуйста, выберите другую", "目录没有写权限、请更换目录"},
    {&stMainUiLanguageShow::strClientVersion, "client version", "Версия клиента", "客户端版本"},
    {&stMainUiLanguageShow::strServiceVersion, "Service Version", "Версия службы", "服务版本"},
    {&stMainUiLanguageShow::strNoFind, "no find", "Не найдено", "没有找到"},
    {&stMainUiLanguageShow::strOriImage, "ori_image", "Исходное", "原始图"},
    {&stMainUiLanguageShow::strPdfDoubleClick, "Double clicking open with the default PDF reader", "Двойной щелчок откроет программу чтения PDF по-умолчанию", "双击会用默认pdf阅读器打开"},
    {&stMainUiLanguageShow::strTooManyPictures, "too many pictures, please empty them", "Слишком много изображений, пожалуйста, удалите", "图片太多、请清空图片"},
    {&stMainUiLanguageShow::strNoFiles, "No files", "Нет файлов", "无文件"},
    {&stMainUiLanguageShow::strSaveFailed, "save failed", "Ошибка сохранения", "保存失败"},
    {&stMainUiLanguageShow::strPictureSavedIn, "picture saved in-->", "Изображения сохранены в-->", "图片保存在-->"},
    {&stMainUiLanguageShow::strNoScanFileOrReader, "Could not find the scanned file or PDF reader", "Не найден отсканированный файл или PDF ридер", "没有找到扫描文件或者pdf阅读器、请检查文件是否存在、或者安装pdf阅读器再打开"},
    {&stMainUiLanguageShow::strCreate, "create", "Создать", "创建"},
    {&stMainUiLanguageShow::strSetParamFirst, "please set param in the parameter set ui", "Пожалуйста, установите параметры в интерфейсе настройки", "请在参数设置界面设置参数"},
    {&stMainUiLanguageShow::strChooseSaveName, "Choose a save file name", "Выберите имя для сохранения файла", "选择保存文件名字"},
    {&stMainUiLanguageShow::strConfigFile, "config file", "Файл конфигурации", "配置文件"},
    {&stMainUiLanguageShow::strFileFail, "file fail", "Ошибка файла", "文件失败"},
    {&stMainUiLanguageShow::strOpenConfigFail, "open config file fail", "Ошибка открытия файла профиля", "打开配置文件失败"},
    {&stMainUiLanguageShow::strCreatingOcr, "is creating ocr.. please wait", "Генерируется файл двухуровневого поиска, подождите", "正在生成双层检索文件、请稍等"},
    {&stMainUiLanguageShow::strScanImageFirst, "please scan create /jpg/jpeg/tif/tiff ", "Сначала отсканируйте изображение /jpg/jpeg/tif/tiff", "请先扫描生成 /jpg/jpeg/tif/tiff 图片"},
    {&stMainUiLanguageShow::strFileNotExist, "file not exist", "Файл не существует", "文件不存在"},
    {&stMainUiLanguageShow::strInputCanceled, "Input has been canceled", "Ввод отменен.", "已经取消输入"},
    {&stMainUiLanguageShow::strEmptyPhotosAsk, "Are you sure you want to empty the photos?", "уверены, что хотите удалить изображения?", "确定要清空照片吗?"},
    {&stMainUiLanguageShow::strCancelScanFailed, "Cancel scan failed", "Ошибка отмены сканирования", "取消扫描失败"},
    {&stMainUiLanguageShow::strPushScanDisconnect, "Push scan service disconnect, service version", "Отключение сервиса push-сканирования, версия сервиса", "推扫描服务断线、服务版本"},
    {&stMainUiLanguageShow::strPushScanComplete, "Push Scan File Accept Complete", "Завершение push-сканирования файла", "推扫描文件接受完成"},
    {&stMainUiLanguageShow::strSaveIn, "Save in--->", "Сохранить в--->", "保存在--->"},
    {&stMainUiLanguageShow::strFileGenFailed, "File generation failed", "Ошибка создания файла", "文件生成失败"},
    {&stMainUiLanguageShow::strFileCreateIn, "file create in-->", "Файл создан в-->", "文件生成在-->"},
    {&stMainUiLanguageShow::strNoImagesLoaded, "no images loaded", "Изображения не загружены", "没有加载图片"},
    {&stMainUiLanguageShow::strScanTime, "scanTime: ", "Время сканирования: ", "scanTime: "},
    {&stMainUiLanguageShow::strOpenPicFail, "open pic fail", "Не удалось открыть изображение", "打开图片失败"},
    {&stMainUiLanguageShow::strNotSaveOptions, "do Not Save Options", "Параметры не сохранены", "不保存选项"},
    {&stMainUiLanguageShow::strYes, "yes", "Да", "是"},
    {&stMainUiLanguageShow::strNo, "no", "Нет", "否"},
    {&stMainUiLanguageShow::strCancel, "cacel", "Отмена", "取消"},
    {&stMainUiLanguageShow::strOpenFailNotSupport, "open fail or not support", "Ошибка открытия или отсутствие поддержки", "打开失败、或者不支持"},
    {&stMainUiLanguageShow::strFileNotSupported, "File not supported", "Файл не поддерживается", "文件不支持"},
    {&stMainUiLanguageShow::strGetStatusFail, "get device status fail", "Ошибка получения состояния устройства", "获取设备状态失败"},
    {&stMainUiLanguageShow::strGetConfigFail, "get device config fail", "Ошибка настройки устройства", "获取设备配置失败"},
    {&stMainUiLanguageShow::strHasPaper, "has paper", "Бумага", "有纸"},
    {&stMainUiLanguageShow::strPaperless, "paperless", "Без бумаги", "无纸"},
    {&stMainUiLanguageShow::strIdFront, "Please insert the front of the ID card", "положите на лицевую сторону ID - карты.", "请放入ID卡正面"},
    {&stMainUiLanguageShow::strIdBack, "Please insert the back of the ID card", "Поместите на обратную сторону ID - карты.", "请放入ID卡反面"},
    {&stMainUiLanguageShow::strPutReverse, "Please put in the reverse paper", "Пожалуйста, положите обратную бумагу.", "手动双面扫描、请放入反面纸张、点确认"},
    {&stMainUiLanguageShow::strNotConnected, "Device not connected, please connect the device", "Устройство не подключено, подключите устройство", "设备未连接、请在端口界面连接设备"},
    {&stMainUiLanguageShow::strCreatingOcr2, "is create ocr... please wait", "Создается OCR... Пожалуйста, подождите.", "正在生成ocr... 请等待"},
    {&stMainUiLanguageShow::strOfdNotMade, "No OFD document was made: ", "Документ OFD не создан: ", "未生成OFD文档: "},
    {&stMainUiLanguageShow::strReasonNoPictures, "there are no scanned pictures to use", "нет отсканированных изображений", "没有可用的扫描图片"},
    {&stMainUiLanguageShow::strReasonUnreadable, "this picture cannot be read", "не удаётся прочитать изображение", "无法读取此图片"},
    {&stMainUiLanguageShow::strReasonNotWritten, "this file could not be written", "не удалось записать файл", "无法写入此文件"},
    {&stMainUiLanguageShow::strReasonFolderNotMade, "this folder could not be made", "не удалось создать папку", "无法创建此文件夹"},
    {&stMainUiLanguageShow::strReasonOcrData, "the recognition data is missing", "отсутствуют данные для распознавания", "缺少文字识别数据"},
    {&stMainUiLanguageShow::strReasonNoMemory, "there was not enough memory to recognise this picture", "не хватило памяти для распознавания изображения", "内存不足，无法识别此图片"},
    {&stMainUiLanguageShow::strReasonNoFolder, "no folder was chosen", "папка не выбрана", "未选择文件夹"},
    {&stMainUiLanguageShow::strReasonNoMemoryTurn, "there was not enough memory to turn this picture", "не хватило памяти для поворота изображения", "内存不足，无法旋转此图片"},
    {&stMainUiLanguageShow::strPicTooLarge, "this picture is too large to read", "это изображение слишком велико для чтения", "此图片太大，无法读取"},
};

// The build fails whenever a row is added or removed without changing 89, so the table and the
// struct's text fields are kept counted together.
static_assert(sizeof(kTextRows) / sizeof(kTextRows[0]) == 89, "one row per text of stMainUiLanguageShow");

// Group boxes get a thin rounded border in the scan button's blue, with the title centred on the
// top edge; initLanguageShow applies it only when the style setting is "NO".
const char *const kGroupBoxQss =
    "QGroupBox{border: 1px solid;border-color: rgb(142, 169, 219);border-radius: 5px;margin-top: 10px;}"
    "QGroupBox:title{font-size: 10px;color: rgb(142, 169, 219);subcontrol-position: top center;top: -10px;}";
// A pointed-at button darkens: on a white ground the white scan icon (and
// the skin's white text) would vanish.
const char *const kScanButtonQss =
    "QPushButton{background-color: rgb(142,169,219);border: 1px solid;border-color: rgb(142, 169, 219);border-radius: 3px;}"
    "QPushButton:disabled{border: 1px solid #f2f3f5;border-radius: 5px;color: #86909c;background-color:rgb(255,255,255);}"
    "QPushButton:hover,QPushButton:checked,QPushButton:pressed{background-color:rgb(58, 86, 150);"
    "border-color: rgb(58, 86, 150);border-radius: 8px;color: rgb(255, 255, 255);}";

// A button's text is never cut: the scan button is made as wide as its
// longest text in the state that shows it (the text while a scan runs is
// the longest, in another font), the two document buttons as wide as theirs.
void keepButtonTextsWhole(Ui_MainWindow &ui, const stMainUiLanguageShow &uiText)
{
    // The button is measured by trying each text in each enabled state on the live widget, then
    // put back exactly as it was found.
    QPushButton *scan = ui.btnScan;
    // Text and enabled state are saved first because the loop below changes both.
    const QString shown = scan->text();
    const bool enabled = scan->isEnabled();
    // Starting from the form's minimum means the button can grow but never shrinks below what the
    // form set.
    int width = scan->minimumWidth();
    // Both states are measured because the style sheet in use may give the disabled state its own
    // font, border and padding.
    for (const bool on : {true, false}) {
        scan->setEnabled(on);
        // The style sheet's font of the state applies once it is polished again.
        scan->style()->unpolish(scan);
        scan->style()->polish(scan);
        // Six measurements in all; the widest hint wins. If "scan" needs 60 px enabled and the
        // running text 180 px disabled, the minimum width becomes 180.
        for (const QString &text : {uiText.strScan, uiText.strScanning, uiText.strScanEnd}) {
            scan->setText(text);
            width = qMax(width, scan->sizeHint().width());
        }
    }
    // The saved state is restored and polished again, or the button would keep the look of the
    // last state measured, which is disabled.
    scan->setEnabled(enabled);
    scan->style()->unpolish(scan);
    scan->style()->polish(scan);
    scan->setText(shown);
    scan->setMinimumWidth(width);

    // The two document buttons keep their text, so a single polish is enough to measure them.
    for (QWidget *button : {static_cast<QWidget *>(ui.btnOfd), static_cast<QWidget *>(ui.btnOcr)}) {
        button->ensurePolished();
        // The hint is clamped between the button's own limits: with minimum 80, hint 120 and
        // maximum 100, the width becomes 100.
        button->setMinimumWidth(qMin(button->maximumWidth(), qMax(button->minimumWidth(), button->sizeHint().width())));
    }
}

} // namespace

// The language word is turned into a UiLanguage, and the rows of kTextRows fill texts in that
// language.
void fillMainUiTexts(stMainUiLanguageShow &texts, const QString &languageWord)
{
    const UiLanguage language = uiLanguageOf(languageWord);
    fillUiTexts(texts, kTextRows, language);
}

// Worked case: reason "save failed", path "/tmp/a.jpg" and cause "No space" give "save
// failed:\n/tmp/a.jpg\n(No space)". An empty path drops the colon and its line, an empty cause
// drops the bracketed line, and with both empty the reason alone comes back.
QString failureDetail(const QString &reason, const QString &path, const QString &cause)
{
    QString text = reason;
    if (!path.isEmpty())
        text += QStringLiteral(":\n") + path;
    if (!cause.isEmpty())
        text += QStringLiteral("\n(") + cause + QLatin1Char(')');
    return text;
}

// Applies the window's own styling when the style setting asks for it, hides the Chinese-only
// controls in other languages, and fills uiText last. initUiShow measures buttons with uiText, so
// this must run first.
void MainWindow::initLanguageShow()
{
    KIV_LOG_INFO("ishow is {}", strLanguage);
    // The setting is upper-cased first, so "no" and "No" count as well.
    if (wekCommon::getUiQss().toUpper() == QLatin1String("NO")) {
        KIV_LOG_INFO("main ui set qss");
        // With this style the document buttons are hidden in every language, not only the
        // non-Chinese ones.
        ui->btnOfd->hide();
        ui->btnOcr->hide();
        const QString groupQss = QString::fromLatin1(kGroupBoxQss);
        for (QWidget *box : {static_cast<QWidget *>(ui->groupBox), static_cast<QWidget *>(ui->groupBox_2),
                             static_cast<QWidget *>(ui->groupBox_3), static_cast<QWidget *>(ui->groupBox_4),
                             static_cast<QWidget *>(ui->gbShowPic), static_cast<QWidget *>(ui->groupBox_6),
                             static_cast<QWidget *>(ui->groupBox_7)})
            box->setStyleSheet(groupQss);
        ui->btnScan->setStyleSheet(QString::fromLatin1(kScanButtonQss));
        // Clearing the flip buttons' style sheets lets them fall back to the style they inherit.
        ui->btnLeftFlip->setStyleSheet(QString());
        ui->btnRIghtFlip->setStyleSheet(QString());
    }

    // uiLanguageOf maps the saved language word; any language other than Chinese takes the else
    // branch.
    if (uiLanguageOf(strLanguage) == UiLanguage::Chinese) {
        KIV_LOG_INFO("show chinese");
    } else {
        // Document export and OCR are offered in the Chinese display only.
        ui->btnOfd->hide();
        ui->btnOcr->hide();
        ui->lineEditScanTime->hide();
    }
    // uiText is filled after the hiding above, which does not depend on it.
    fillMainUiTexts(uiText, strLanguage);
}

// Loads the translation file for the current language from the program folder, retranslates the
// form, then widens the buttons for the new texts.
void MainWindow::initUiShow()
{
    KIV_LOG_INFO("ishow is {}", strLanguage);
    if (uiLanguageOf(strLanguage) == UiLanguage::Chinese)
        KIV_LOG_INFO("show chinese");
    const QString path = strAppDir + QLatin1Char('/') + uiTranslator::fileNameFor(strLanguage);
    KIV_LOG_INFO("lan path is {}", path);
    // A missing file is only logged; applyFile is still called with the path.
    if (!QFileInfo::exists(path))
        qDebug() << "not find";
    // retranslateUi rewrites the form's texts, so the buttons can only be measured after it has
    // run.
    uiTranslator::applyFile(path, [this] { ui->retranslateUi(this); });
    // The scan button is measured with uiText rather than the form's texts, so initLanguageShow
    // must already have filled it.
    keepButtonTextsWhole(*ui, uiText);
}
