// searchDevice: the texts of the start-up search in three languages.
#include "searchDevice.h"

#include "common/kivLog.h"
#include "common/uiLanguage.h"
#include "common/wekcommon.h"

namespace {
using S = stLanShowsComm;
// A trailing blank or ", " separates a text from the next one of a joined message.
const uiTextRow<S> kSearchTexts[] = {
    {&S::strFind, "find", "Обнаружено", "查找"},
    {&S::strFindCfgFile, "Find Configuration Files", "Поиск профиля", "查找配置文件"},
    {&S::strFail, "fail", "Неудача", "失败"},
    {&S::strScannerNotFound, "Scanner not found, please connect scanner",
     "Сканер не найден, пожалуйста, подключите сканер", "没有找到扫描仪、请连接扫描仪"},
    {&S::strConfirm, "confirm", "Подтверждение", "确认"},
    {&S::strManualAddAsk, "Can't find the device and manually add it?",
     "Не нашли устройство, нужно ли добавлять устройство вручную?", "没找到设备、需要手动添加设备吗？"},
    {&S::strYes, "yes", "Да", "是"},
    {&S::strNo, "no", "Нет", "否"},
    {&S::strNotConnected, "Scanner not connected ", "Сканер не подключен ", "扫描仪未连接 "},
    {&S::strCheckPower, "Please check if the power is turned on, ", "Проверьте, включен ли источник питания, ",
     "请检查电源是否开启, "},
    {&S::strCheckUsbCable, "Please check if the USB cable is connected, ", "Проверьте, подключена ли линия USB, ",
     "请检查usb线是否连接, "},
    {&S::strIpIllegal, "ip is illegal Please re-enter the printer IP ",
     "ip адрес неправильный. Введите IP принтера заново", "ip不合法、请重新输入扫描仪ip, "},
    {&S::strCheckNetwork, "Please check if the network connection is normal, ",
     "Проверьте правильность подключения к сети., ", "请检查网络连接是否正常, "},
};
} // namespace

void searchDevice::initLanguageShow()
{
    languageTag = wekCommon::getLanguageShow();
    KIV_LOG_INFO("ishow is {}", languageTag);
    fillUiTexts(lanShows, kSearchTexts, uiLanguageOf(languageTag));
}
