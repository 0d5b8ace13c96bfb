// searchDevice: the texts of the start-up search in three languages.
#include "searchDevice.h"

#include "common/kivLog.h"
#include "common/languageText.h"
#include "common/wekcommon.h"

#include <iterator>

namespace {
// One row per field of stLanShowsComm, in its order: Chinese, English, Russian.
const languageTexts kSearchTexts[] = {
    {"查找",
     "find",
     "Обнаружено"},
    {"查找配置文件",
     "Find Configuration Files",
     "Поиск профиля"},
    {"失败",
     "fail",
     "Неудача"},
    {"没有找到扫描仪、请连接扫描仪",
     "Scanner not found, please connect scanner",
     "Сканер не найден, пожалуйста, подключите сканер"},
    {"确认",
     "confirm",
     "Подтверждение"},
    {"没找到设备、需要手动添加设备吗？",
     "Can't find the device and manually add it?",
     "Не нашли устройство, нужно ли добавлять устройство вручную?"},
    {"是",
     "yes",
     "Да"},
    {"否",
     "no",
     "Нет"},
    {"扫描仪未连接 ",
     "Scanner not connected ",
     "Сканер не подключен "},
    {"请检查电源是否开启, ",
     "Please check if the power is turned on, ",
     "Проверьте, включен ли источник питания, "},
    {"请检查usb线是否连接, ",
     "Please check if the USB cable is connected, ",
     "Проверьте, подключена ли линия USB, "},
    {"ip不合法、请重新输入扫描仪ip, ",
     "ip is illegal Please re-enter the printer IP ",
     "ip адрес неправильный. Введите IP принтера заново"},
    {"请检查网络连接是否正常, ",
     "Please check if the network connection is normal, ",
     "Проверьте правильность подключения к сети., "},
};

QString stLanShowsComm::*const kSearchTextFields[] = {
    &stLanShowsComm::strFind,          &stLanShowsComm::strFindCfgFile,
    &stLanShowsComm::strFail,          &stLanShowsComm::strScannerNotFound,
    &stLanShowsComm::strConfirm,       &stLanShowsComm::strManualAddAsk,
    &stLanShowsComm::strYes,           &stLanShowsComm::strNo,
    &stLanShowsComm::strNotConnected,  &stLanShowsComm::strCheckPower,
    &stLanShowsComm::strCheckUsbCable, &stLanShowsComm::strIpIllegal,
    &stLanShowsComm::strCheckNetwork,
};
static_assert(std::size(kSearchTexts) == std::size(kSearchTextFields),
              "one text row per language field");
} // namespace

void searchDevice::initLanguageShow()
{
    languageTag = wekCommon::getLanguageShow();
    KIV_LOG_INFO("ishow is {}", languageTag);
    for (size_t i = 0; i < std::size(kSearchTexts); ++i)
        lanShows.*kSearchTextFields[i] = textInLanguage(kSearchTexts[i], languageTag);
}
