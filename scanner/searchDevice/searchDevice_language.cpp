// searchDevice: the texts of the start-up search in three languages.
#include "searchDevice.h"

#include "common/kivLog.h"
#include "common/uiLanguage.h"
#include "common/wekcommon.h"

namespace {
// One row per field of stLanShowsComm, in its order.
const uiTextRow kSearchTexts[] = {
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

// Field i receives row i of kSearchTexts: 13 rows, 13 fields, same order. For example, the fifth
// row, "confirm", fills strConfirm.
QString stLanShowsComm::*const kSearchTextFields[] = {
    &stLanShowsComm::strFind,          &stLanShowsComm::strFindCfgFile,
    &stLanShowsComm::strFail,          &stLanShowsComm::strScannerNotFound,
    &stLanShowsComm::strConfirm,       &stLanShowsComm::strManualAddAsk,
    &stLanShowsComm::strYes,           &stLanShowsComm::strNo,
    &stLanShowsComm::strNotConnected,  &stLanShowsComm::strCheckPower,
    &stLanShowsComm::strCheckUsbCable, &stLanShowsComm::strIpIllegal,
    &stLanShowsComm::strCheckNetwork,
};
} // namespace

// Reads the language tag from the shared store, keeps it in languageTag, and fills every lanShows
// field with the matching column of kSearchTexts. startSearchIn calls this first, so even the
// missing-configuration message appears in the chosen language.
void searchDevice::initLanguageShow()
{
    languageTag = wekCommon::getLanguageShow();
    KIV_LOG_INFO("ishow is {}", languageTag);
    fillUiTexts(lanShows, kSearchTextFields, kSearchTexts, uiLanguageOf(languageTag));
}
