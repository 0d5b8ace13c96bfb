// protocolClient: its state words, messages and hints, and the user text of
// every device and library error code, in English, Russian and Chinese.
#include "protocolclient.h"

#include "common/kivLog.h"
#include "common/uiLanguage.h"
#include "common/wekcommon.h"

#include <iterator>

#include "kivmfpprotocol.h"

namespace {
// One text in three languages, as UTF-8 literals, passed to uiTextOf in English, Russian, Chinese
// order.
struct textColumns
{
    const char *english;
    const char *russian;
    const char *chinese;
};

// The tag is mapped to a language by uiLanguageOf, and uiTextOf picks the matching column of the
// row.
const char *inLanguage(const textColumns &row, const QString &tag)
{
    return uiTextOf(uiLanguageOf(tag), row.english, row.russian, row.chinese);
}

// A pointer to a member of stProtocolLanguageShow, so one loop can fill every text field from the
// table.
struct fieldText
{
    QString stProtocolLanguageShow::*field;
    textColumns text;
};

// One row per text field. initLanguageShow assigns each field the column of the current language,
// so adding a field to stProtocolLanguageShow also needs a row here.
const fieldText kLanguageShow[] = {
    {&stProtocolLanguageShow::strRun, {"run", "Работает", "运行"}},
    {&stProtocolLanguageShow::strDisconnect, {"disconnect", "Не в сети", "脱机"}},
    {&stProtocolLanguageShow::strGetStatusFail, {"Failed to get status", "Ошибка получения состояния", "获取状态失败"}},
    {&stProtocolLanguageShow::strConnectFail,
     {"Device connection failed", "Ошибка подключения устройства", "设备连接失败"}},
    {&stProtocolLanguageShow::strNone, {"none", "Нет", "无"}},
    {&stProtocolLanguageShow::strFeederJam,
     {"Paper Jam in the feeder- Please Remove Paper", "В автоподатчике застряла бумага, удалите!",
      "送稿器卡纸-请取出纸张"}},
    {&stProtocolLanguageShow::strContinueNeedPlaten,
     {"scan continue: oriSoucre please select platen", "Выберите планшет для продолжения сканирования",
      "连续扫描:原稿来源 请选择玻璃台"}},
    {&stProtocolLanguageShow::strScanTimeout,
     {"Scan timeout, please rescan",
      "Время ожидания сканирования превышено. Пожалуйста, повторите сканирование", "扫描超时、请重新扫描"}},
    {&stProtocolLanguageShow::strCheckDevice,
     {"Please check the equipment first", "Сначала проверьте оборудование", "请先检查设备"}},
    {&stProtocolLanguageShow::strTaskCanceled, {"Task canceled", "Миссия отменена", "任务已取消"}},
    {&stProtocolLanguageShow::strErrCode, {"errcode", "Ошибка", "错误码"}},
    {&stProtocolLanguageShow::strInfo, {"info", "Информация", "信息"}},
    {&stProtocolLanguageShow::strGlassHint,
     {"Glass table scanning: Please check if the glass table has scanning action",
      "Проверьте, есть ли сканирование на стеклянном столе.", "玻璃台扫描:请检查玻璃台是否有扫描动作"}},
    {&stProtocolLanguageShow::strFeederHint,
     {"Document feeder scanning: Please check if the document feeder is feeding paper",
      "Сканирование передатчика: проверьте, подает ли передатчик бумагу", "送稿器扫描:请检查送稿器是否进纸"}},
    {&stProtocolLanguageShow::strPrinterHint,
     {"Please check if the printer has scanning action", "Проверьте принтер на наличие бумаги.",
      "请检查打印机是否有扫描动作"}},
    {&stProtocolLanguageShow::strNotConnected,
     {"Scanner not connected ", "Сканер не подключен ", "扫描仪未连接 "}},
    {&stProtocolLanguageShow::strAllBlankHint,
     {" Please confirm if all original pages are blank", " Пожалуйста, убедитесь, что оригинал полностью пуст.",
      " 请确认原稿是否全部是空白页"}},
    {&stProtocolLanguageShow::strOutputFolderFail,
     {"Cannot create the output folder: ", "Не удалось создать папку для сохранения: ", "无法创建输出文件夹: "}},
    {&stProtocolLanguageShow::strPagesStored,
     {"Pages stored before it stopped: ", "Страницы, сохранённые до остановки: ", "停止前已保存的页面: "}},
    {&stProtocolLanguageShow::strNoPageStored,
     {"No page was stored.", "Ни одна страница не сохранена.", "没有保存任何页面。"}},
};
// Compilation fails if rows are added or removed without changing the count of 20.
static_assert(std::size(kLanguageShow) == 20, "one row per text of stProtocolLanguageShow");

// The user text of one numeric error code from the device or the library.
struct codeText
{
    int code;
    textColumns text;
};

// Searched from the top, so the first row with a matching code wins. A code with no row, such as
// 10, gets the kUnknownCode text.
const codeText kCodeTexts[] = {
    {0, {"OK,correct", "OK,Правильно.", "OK,正确"}},
    {1, {"Message format error", "Ошибка формата сообщения", "消息格式错误"}},
    {2, {"Message type error, not supported", "Ошибка типа сообщения, не поддерживается", "消息类型错误，不支持"}},
    {3, {"device is busy", "Устройство занято", "设备忙"}},
    {4, {"Incorrect administrator password", "Ошибка пароля администратора", "管理员密码错误"}},
    {5, {"Module interface not ready", "Модульный интерфейс не готов", "模块接口未就绪"}},
    {6, {"file does not exist", "Файл не существует Пожалуйста", "文件不存在"}},
    {7, {"Delete file failed", "Ошибка удаления файла", "删除文件失败"}},
    {8, {"Device Connect Err", "Ошибка подключения устройства", "设备连接失败"}},
    {9, {"Cancelled", "Отменить", "取消"}},
    {11, {"Mfp Module Off", "Модуль выключен", "模块关闭"}},
    {12, {"Job Not Found", "Задание не найдено", "任务没有找到"}},
    {13, {"Job Not Changed", "Задания не изменились", "任务没有更改"}},
    {14, {"parameter error", "Ошибка параметра", "参数错误"}},
    {254, {"Scan parameter error", "Ошибка параметра сканирования", "扫描参数错误"}},
    {256, {"The message request parameter is illegal", "Недопустимый параметр запроса сообщения.", "消息请求参数不合法"}},
    {257, {"Do not have permission to perform this operation", "Нет прав на выполнение этой операции",
           "没有权限执行此操作"}},
    {258, {"This operation is not supported", "Эта операция не поддерживается", "此操作不支持"}},
    {259, {"Exceeded the maximum task queue, with a maximum of 8", "Превышена максимальная очередь задач, максимум 8",
           "超过了最大的任务队列，最大8个"}},
    {260, {"insufficient resources", "Недостаточно ресурсов", "资源不够"}},
    {261, {"User does not have dynamic directory authorization", "У пользователя нет прав на динамический каталог",
           "用户没有动态目录授权"}},
    {262, {"operation failed", "Операция не удалась", "操作失败"}},
    {263, {"Original not detected", "Оригинал не обнаружен", "没有检测到原稿"}},
    {264, {"Vkey is illegal", "VKEY неправильный", "Vkey不合法"}},
    {265, {"The specified resource does not exist", "Указанный ресурс не существует", "指定资源不存在"}},
    {266, {"Physical error", "Физическая ошибка", "物理错误"}},
    {267, {"system error please check printer", "Системная ошибка Проверьте принтер", "系统错误 请检查打印机"}},
    {268, {"Scan On Error", "Ошибка открытия сканирования", "扫描开启错误"}},
    {269, {"unknown error", "Ошибка Неизвестно", "错误未知"}},
    {270, {"fail to get file please check the device", "Не удалось получить файл Проверьте оборудование.",
           "获取文件超时、请检查设备"}},
    {1280, {"Empty paper box", "Лоток пуст", "纸盒空"}},
    {1281, {"Insufficient number of paper boxes", "Меньшее количество лотков", "纸盒数量少"}},
    {1282, {"scan continue", "Продолжить сканирование", "继续扫描"}},
    {1283, {"Service generation file failed", "При обслуживании не удалось создать файл", "服务生成文件失败"}},
    {KIV_ERR_LOCAL_WRITE,
     {"The scanned file could not be saved on this computer",
      "Не удалось сохранить отсканированный файл на этом компьютере", "扫描文件无法保存到本机"}},
};

// Every code without a row of its own.
const textColumns kUnknownCode = {"error code:%1", "Код ошибки:%1", "错误码:%1"};
} // namespace

// Reads the language tag into strShow and fills every text of stLanguageShow. covertDescription
// and the failure messages use both, so this must run before them, and again after a language
// change.
void protocolClient::initLanguageShow()
{
    strShow = wekCommon::getLanguageShow();
    KIV_LOG_INFO("strShow is {}", strShow);
    for (const fieldText &row : kLanguageShow)
        stLanguageShow.*row.field = QString::fromUtf8(inLanguage(row.text, strShow));
}

// The description is only logged and takes no part in the result. For example, code 3 gives
// "device is busy" in English, and code 10 gives "error code:10".
QString protocolClient::covertDescription(int code, QString description)
{
    KIV_LOG_INFO("covert errcode {} msg {}", code, description);
    for (const codeText &row : kCodeTexts) {
        if (row.code == code)
            return QString::fromUtf8(inLanguage(row.text, strShow));
    }
    // arg puts the code in place of %1 in the unknown-code text of the current language.
    return QString::fromUtf8(inLanguage(kUnknownCode, strShow)).arg(code);
}
