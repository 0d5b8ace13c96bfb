/*
 * Loads the dialog texts for the shown language and reads the device choice from the main config.
 * It then answers with a status after the message boxes it needs: 1 when the config cannot be
 * opened, 0 when testSeam supplies a device, -1 when the user declines manual adding, and 2
 * otherwise. No path besides testSeam finds a device; each one explains to the user why none was
 * found.
 */
#include "searchDevice.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "protocol/appconfig.h"
#include "testSeam.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <iterator>

namespace {
// One row of UI text in the three shown languages.
struct LanguageColumns
{
    const char *english;
    const char *russian;
    const char *chinese;
};

// One row per field of stLanShowsComm, in its order.
const LanguageColumns kSearchTexts[] = {
    {"find", "Обнаружено", "查找"},
    {"Find Configuration Files", "Поиск профиля", "查找配置文件"},
    {"fail", "Неудача", "失败"},
    {"Scanner not found, please connect scanner", "Сканер не найден, пожалуйста, подключите сканер",
     "没有找到扫描仪、请连接扫描仪"},
    {"confirm", "Подтверждение", "确认"},
    {"Can't find the device and manually add it?",
     "Не нашли устройство, нужно ли добавлять устройство вручную?", "没找到设备、需要手动添加设备吗？"},
    {"yes", "Да", "是"},
    {"no", "Нет", "否"},
    {"Scanner not connected ", "Сканер не подключен ", "扫描仪未连接 "},
    {"Please check if the power is turned on, ", "Проверьте, включен ли источник питания, ",
     "请检查电源是否开启, "},
    {"Please check if the USB cable is connected, ", "Проверьте, подключена ли линия USB, ",
     "请检查usb线是否连接, "},
    {"ip is illegal Please re-enter the printer IP ",
     "ip адрес неправильный. Введите IP принтера заново", "ip不合法、请重新输入扫描仪ip, "},
    {"Please check if the network connection is normal, ",
     "Проверьте правильность подключения к сети., ", "请检查网络连接是否正常, "},
};

// These run parallel to kSearchTexts: entry i receives row i.
QString stLanShowsComm::*const kSearchTextFields[] = {
    &stLanShowsComm::strFind,          &stLanShowsComm::strFindCfgFile,
    &stLanShowsComm::strFail,          &stLanShowsComm::strScannerNotFound,
    &stLanShowsComm::strConfirm,       &stLanShowsComm::strManualAddAsk,
    &stLanShowsComm::strYes,           &stLanShowsComm::strNo,
    &stLanShowsComm::strNotConnected,  &stLanShowsComm::strCheckPower,
    &stLanShowsComm::strCheckUsbCable, &stLanShowsComm::strIpIllegal,
    &stLanShowsComm::strCheckNetwork,
};
// This checks only that the counts match; a row placed out of order would go unnoticed.
static_assert(std::size(kSearchTexts) == std::size(kSearchTextFields),
              "one text row per language field");
} // namespace

searchDevice::searchDevice(QObject *parent) : QObject(parent) {}

searchDevice::~searchDevice() = default;

void searchDevice::initLanguageShow()
{
    languageTag = wekCommon::getLanguageShow();
    KIV_LOG_INFO("ishow is {}", languageTag);
    for (size_t i = 0; i < std::size(kSearchTexts); ++i) {
        const LanguageColumns &row = kSearchTexts[i];
        // Chinese is used for any tag that is neither English nor Russian.
        const char *text = row.chinese;
        if (languageTag == IS_ENGLISH_SHOW)
            text = row.english;
        else if (languageTag == IS_RUSSIAN_SHOW)
            text = row.russian;
        // The text is read as UTF-8, so the narrow literals above must be encoded that way in the
        // source.
        lanShows.*kSearchTextFields[i] = QString::fromUtf8(text);
    }
}

bool searchDevice::initDevices()
{
    // The texts are loaded first, so the failure box raised in startSeacrh already has its words.
    initLanguageShow();
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString mainFile = QStringLiteral("%1/%2").arg(appDir, kivScanConfig);
    const QString scanSetFile = QStringLiteral("%1/%2").arg(appDir, scanSetDefCfg);
    // Both paths are published before the file is opened, so they are set even when opening fails.
    wekCommon::setCfgFilePath(mainFile);
    wekCommon::setScanSetParFilePath(scanSetFile);

    AppConfig config(mainFile);
    // On failure the device fields are left unread.
    if (!config.iniConfInit(true, false))
        return false;
    config.beginGroup(QStringLiteral("Devices"));
    // An absent key gives an empty string, which matches none of the choices below and so leads to
    // the manual-add question.
    strDeviceType = config.ReadConfig(QStringLiteral("deviceType"), QString());
    strManualIpDevice = config.ReadConfig(QStringLiteral("manualIpDevice"), QString());
    config.endGroup();
    KIV_LOG_INFO("strDeviceType is {}", strDeviceType);
    return true;
}

int searchDevice::startSeacrh(QString &deviceInfo)
{
    if (!initDevices()) {
        KIV_LOG_WARN("init fail");
        showConfigLoadFailed();
        return 1;
    }
    // The testSeam shortcut returns before any dialog is shown.
    if (testSeam::chosenDevice(deviceInfo))
        return 0;

    // The value is upper-cased before comparing, so a constant containing lower-case letters could
    // never match.
    const QString choice = strDeviceType.toUpper();
    // USB and manual-IP choices return 2 straight after their own warning, skipping the general
    // one below.
    if (choice == IS_USE_USB) {
        KIV_LOG_INFO("is use usb");
        showWarnBox(lanShows.strNotConnected + lanShows.strCheckPower + lanShows.strCheckUsbCable);
        KIV_LOG_WARN("not find usb");
        return 2;
    }
    if (choice == IS_USE_MANUAL_IP) {
        showWarnBox(lanShows.strNotConnected + lanShows.strCheckPower + lanShows.strCheckNetwork);
        KIV_LOG_WARN("not find manual ip {}", strManualIpDevice);
        return 2;
    }

    if (choice == IS_USE_AUTO_FIND) {
        KIV_LOG_INFO("not find net device");
        searchState = NothingFound;
    } else {
        KIV_LOG_INFO("not find device then show ui manaul add");
        // Yes still ends with nothing found; No marks the search cancelled.
        if (askManualAdd()) {
            // Adding a device by hand needs the device list window, which this
            // stage does not have: go on without a device.
            searchState = NothingFound;
        } else {
            KIV_LOG_INFO("cacel manual add device");
            cacelSerachDevice();
        }
    }

    KIV_LOG_INFO("check is find device {}", searchState);
    int result = 2;
    // Cancelled gives -1 with no further box. NothingFound shows the combined checklist and keeps
    // 2.
    if (searchState == Cancelled) {
        result = -1;
    } else if (searchState == NothingFound) {
        showWarnBox(lanShows.strNotConnected + lanShows.strCheckPower + lanShows.strCheckUsbCable
                    + lanShows.strCheckNetwork);
        KIV_LOG_WARN("not find device {}", searchState);
    }
    // deviceInfo is overwritten on every path reaching here, including a cancel.
    deviceInfo = chosenDeviceInfo;
    KIV_LOG_INFO("find finish then ret");
    return result;
}

void searchDevice::cacelSerachDevice()
{
    KIV_LOG_INFO("cacel select device....");
    searchState = Cancelled;
}

void searchDevice::showWarnBox(const QString &text)
{
    // Blocks until closed; the only button is labelled with the language's word for yes.
    QMessageBox box(QMessageBox::Information, QStringLiteral("warn"), text);
    box.addButton(lanShows.strYes, QMessageBox::AcceptRole);
    box.exec();
}

bool searchDevice::askManualAdd()
{
    QMessageBox box(QMessageBox::Warning, lanShows.strConfirm, lanShows.strManualAddAsk,
                    QMessageBox::Ok | QMessageBox::Cancel);
    // The standard buttons are relabelled so the box speaks the chosen language.
    box.button(QMessageBox::Ok)->setText(lanShows.strYes);
    box.button(QMessageBox::Cancel)->setText(lanShows.strNo);
    // Any close other than Ok, such as Escape giving Cancel, counts as no.
    return box.exec() == QMessageBox::Ok;
}

void searchDevice::showConfigLoadFailed()
{
    // Left open after the search returns; it deletes itself once closed.
    auto *box = new QMessageBox(QMessageBox::Information, lanShows.strFind,
                                lanShows.strFindCfgFile + QLatin1Char(' ') + kivScanConfig
                                    + QLatin1Char(' ') + lanShows.strFail);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    // show returns at once, so startSeacrh returns 1 while this box stays up, blocking input to
    // other windows.
    box->show();
}
