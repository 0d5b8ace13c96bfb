/*
 * Turns a device's status word into display text, and a paper word into a display name.
 * deviceErrorText walks kErrRows in table order: each row whose bit is set replaces or extends the
 * text by its kind, and the empty-tray row adds one text per empty tray. deviceErrorTextWz walks
 * kWzRows the same way, appending Chinese texts only. Both end in withUnknownForm.
 * paperSizeDisplayName maps a word to a key, either directly or by stripping parts, then maps the
 * key to its shown name.
 */
#include "deviceStateTexts.h"

#include "common/kivCommonDef.h"

#include <QHash>

namespace {

enum class errRowKind
{
    Replace,     // the text replaces everything before it
    Append,      // the text is appended
    SystemError, // the text is appended, then the device's detail
    TrayEmpty,   // one text per empty tray, "%1" the tray number
};

// One status bit with its kind and its texts. deviceErrorText passes the texts to uiTextOf in the
// order English, Russian, Chinese.
struct errRow
{
    quint32 bit;
    errRowKind kind;
    const char *chinese;
    const char *english;
    const char *russian;
};

// In the order the rows are visited. The replacing cover rows come first, so
// the last set one among them wins, or the general cover text alone.
const errRow kErrRows[] = {
    {0x00000040u, errRowKind::Replace, "盖板被打开", "Cover plate opened", " Крышка открыта."},
    {0x00000001u, errRowKind::Replace, " 前面盖板被打开", " The front cover is opened", "  Передняя крышка открыта."},
    {0x00000002u, errRowKind::Replace, " 右侧盖板被打开", " The right cover plate is opened", " Правая крышка открыта."},
    {0x00000004u, errRowKind::Replace, " 双面盖板被打开", " The double-sided cover is opened", " Двойная крышка открыта."},
    {0x00000008u, errRowKind::Replace, " 右下盖板被打开", " The lower right cover plate is opened", " Правая нижняя крышка открыта."},
    {0x00000010u, errRowKind::Replace, " 墨粉盖板被打开", " The toner cover is opened", " Чернильная крышка открыта."},
    {0x00000020u, errRowKind::Replace, " 右下下盖板被打开", " The lower right cover plate is opened", " Нижняя правая крышка открыта."},
    {0x00000080u, errRowKind::Append, " 纸盒抽出", " Paper box extraction", " Вытаскивание коробки"},
    {0x00000100u, errRowKind::Append, " 墨粉空", " Ink powder empty", " Чернильная пустота"},
    {0x00000200u, errRowKind::Append, " 墨粉低", " Toner low", " Низкий уровень чернил"},
    {0x00000400u, errRowKind::Append, " 鼓寿命到期", " Drum Life Expiration", " Срок службы барабана истек"},
    {0x00001000u, errRowKind::SystemError, " 系统错误:", " system error:", " Системная ошибка:"},
    {0x00002000u, errRowKind::TrayEmpty, " 纸盒%1缺纸", " Paper shortage in tray %1", " Коробка %1 Нехватка бумаги"},
    {0x00004000u, errRowKind::Append, " 卡纸", " Paper jam", " Зажимная бумага"},
    {0x00008000u, errRowKind::Append, " 中央输出托盘满", " Central output tray full", " Центральный выходной лоток заполнен"},
    {0x00010000u, errRowKind::Append, " 请装入墨粉盒", " Please load the toner cartridge", " Пожалуйста, положите в картридж."},
    {0x00020000u, errRowKind::Append, " ", " ", " "},
    {0x00040000u, errRowKind::Append, " 青色墨粉低", " Cyan Toner Low", " Синие чернила низкие"},
    {0x00080000u, errRowKind::Append, " 品红色墨粉低", " Magenta Toner Low", " Красная чернила низкая"},
    {0x00100000u, errRowKind::Append, " 黄色墨粉低", " Yellow Toner Low", " Желтая чернила низкая"},
    {0x00200000u, errRowKind::Append, " 纸张少", " Paper shortage", " Бумага меньше"},
    {0x00400000u, errRowKind::Append, " 缺纸请补充纸张", " Paper shortage, please replenish paper", " Пожалуйста, добавьте бумагу."},
    {0x00800000u, errRowKind::Append, " 出纸托盘快满", " The output tray is almost full", " Бумажный лоток переполнен."},
    {0x01000000u, errRowKind::Append, " 设备通信未就绪", " Device communication not ready", " Аппаратура связи не готова"},
    {0x02000000u, errRowKind::Append, " 没有输出托盘", " No output tray", " Нет выходного лотка"},
    {0x04000000u, errRowKind::Append, " 需要维护", " need maintenance", " Требуется обслуживание"},
    {0x08000000u, errRowKind::Append, " 缺少纸盒", " Missing paper box", " Отсутствие коробки"},
    {0x10000000u, errRowKind::Append, " 打印任务异常需设备复位", " Abnormal printing task requires device reset", " Необычные задачи печати требуют сброса устройства"},
};

struct unknownForm
{
    const char *chinese;
    const char *english;
    const char *russian;
};
// The unknown text of each language; %1 takes the status word as a decimal number.
const unknownForm kUnknown{"未知:%1", "unknown:%1", "Неизвестно:%1"};

struct wzRow
{
    quint32 bit;
    const char *text;
};

// No row has bit 0x1, so a word of 1 alone gives the unknown text with 1. Bits above 0x8000 add
// nothing here.
const wzRow kWzRows[] = {
    {0x00000002u, "未按时完成的预防性维护"},
    {0x00000004u, " 纸盒空"},
    {0x00000008u, " 输出托盘满"},
    {0x00000010u, " 输出托盘接近满"},
    {0x00000020u, " 耗材缺失"},
    {0x00000040u, " 托盘缺失"},
    {0x00000080u, " 纸盒缺失"},
    {0x00000100u, " 服务错误"},
    {0x00000200u, " 通信故障"},
    {0x00000400u, " 卡纸"},
    {0x00000800u, " 门打开"},
    {0x00001000u, " 缺墨粉"},
    {0x00002000u, " 墨粉低"},
    {0x00004000u, " 缺纸"},
    {0x00008000u, " 纸量低，"},
};

// The cast keeps the bits of a negative word, so its bit 31 and the others are tested as they
// stand.
bool isSet(int error, quint32 bit)
{
    return (static_cast<quint32>(error) & bit) != 0;
}

// Nothing from the rows: a positive word is shown whole; a negative one
// (bit 31 set) has no text.
QString withUnknownForm(const QString &text, int error, const char *form)
{
    // Example: 2048 (0x800, in no row of kErrRows) gives the unknown text with 2048. A word of 0,
    // or a negative word with no row bit set, gives an empty text.
    if (!text.isEmpty() || error <= 0)
        return text;
    return QString::fromUtf8(form).arg(error);
}

// Adds one filled text per tray whose sheet count is exactly "0" and that is fitted. Example:
// traySelect 2 with trays 1, 2 and 3 at "0" gives the text for 1, then for 2; tray 3 would need
// bit 4.
QString emptyTrayTexts(const QString &format, const TrayCurPages &trays, int traySelect)
{
    struct tray
    {
        const QString *sheets;
        int selectBit; // 0: no select bit needed
    };
    const tray order[] = {{&trays.strTray1, 0}, {&trays.strTray2, 2}, {&trays.strTray3, 4}, {&trays.strTray4, 8}};
    QString text;
    // number counts every tray, fitted or not, so tray 3 keeps the number 3 when tray 2 is
    // skipped.
    int number = 1;
    for (const tray &t : order) {
        const bool fitted = t.selectBit == 0 || (traySelect & t.selectBit) != 0;
        if (*t.sheets == QLatin1String("0") && fitted)
            text += format.arg(number);
        ++number;
    }
    return text;
}

// The device's words that do not follow the prefix and suffix rule.
const QHash<QString, QString> &directPaperKeys()
{
    // Built once, at the first call, and shared by every later call.
    static const QHash<QString, QString> keys{
        {QStringLiteral("iso-a4-white"), QStringLiteral("a4")},
        {QStringLiteral("iso-a4-coloured"), QStringLiteral("a4")},
        {QStringLiteral("iso-a3-white"), QStringLiteral("a3")},
        {QStringLiteral("custom_asian-legal_8.5x13.5in-white"), QStringLiteral("legal3r")},
        {QStringLiteral("custom_mexican-legal_8.5x13.4in-white"), QStringLiteral("legal2r")},
        {QStringLiteral("custom_a3_305x457mm-white"), QStringLiteral("a3wr")},
        {QStringLiteral("iso_sra3_320x450mm-white"), QStringLiteral("sra3r")},
        {QStringLiteral("iso_sra4_225x320mm-white"), QStringLiteral("sra4")},
        {QStringLiteral("na-letter-white"), QStringLiteral("letter")},
        {QStringLiteral("invoice-white"), QStringLiteral("invoice")},
    };
    return keys;
}

const QHash<QString, QString> &paperDisplayNames()
{
    // Keys are the words after stripping. Several values hold a newline between the name and the
    // size, and "unkown" maps to an empty text.
    static const QHash<QString, QString> names{
        {QStringLiteral("a3"), QStringLiteral("A3")},
        {QStringLiteral("a3r"), QStringLiteral("A3R")},
        {QStringLiteral("a4"), QStringLiteral("A4")},
        {QStringLiteral("a4r"), QStringLiteral("A4R")},
        {QStringLiteral("a5"), QStringLiteral("A5")},
        {QStringLiteral("a5r"), QStringLiteral("A5R")},
        {QStringLiteral("b4"), QStringLiteral("B4")},
        {QStringLiteral("b4r"), QStringLiteral("B4R")},
        {QStringLiteral("b5"), QStringLiteral("B5")},
        {QStringLiteral("b5r"), QStringLiteral("B5R")},
        {QStringLiteral("foolscapr"), QStringLiteral("216x330\n(8.5x13)")},
        {QStringLiteral("legal3r"), QStringLiteral("216x343\n(8.5x13.5)")},
        {QStringLiteral("ledgerr"), QStringLiteral("Ledger\n(11x17)")},
        {QStringLiteral("legalr"), QStringLiteral("Legal\n(8.5x14)")},
        {QStringLiteral("legal2r"), QStringLiteral("216x340\n(8.5x13.4)")},
        {QStringLiteral("letter"), QStringLiteral("Letter\n(8.5x11R)")},
        {QStringLiteral("letterr"), QStringLiteral("Letter-R\n(8 1/2x11R)")},
        {QStringLiteral("executiver"), QStringLiteral("Executive-R\n(7.25x10.5R)")},
        {QStringLiteral("invoice"), QStringLiteral("发票\n(5.5x8.5R)")},
        {QStringLiteral("invoicer"), QStringLiteral("发票-R\n(5.5x8.5R)")},
        {QStringLiteral("a3wr"), QStringLiteral("A3W\n(12x18)")},
        {QStringLiteral("sra3r"), QStringLiteral("SRA3\n(320x450)")},
        {QStringLiteral("sra4"), QStringLiteral("SRA4\n(225x320)")},
        {QStringLiteral("8k"), QStringLiteral("8K")},
        {QStringLiteral("16k"), QStringLiteral("16K")},
        {QStringLiteral("16kr"), QStringLiteral("16KR")},
        {QStringLiteral("auto-ab"), QStringLiteral("自动ab")},
        {QStringLiteral("auto-inch"), QStringLiteral("自动英寸")},
        {QStringLiteral("unkown"), QString()},
    };
    return names;
}

} // namespace

// Example: bits 0x40 and 0x01 give the front cover text alone, because the later Replace row
// overwrites the general one. Adding 0x4000 appends the jam text after it. Replace rows come first
// in the table, so they never drop an appended text.
QString deviceErrorText(UiLanguage language, const TrayCurPages &trays, int error,
                        const QString &detail, int traySelect)
{
    QString text;
    for (const errRow &row : kErrRows) {
        if (!isSet(error, row.bit))
            continue;
        const QString rowText = QString::fromUtf8(uiTextOf(language, row.english, row.russian, row.chinese));
        switch (row.kind) {
        case errRowKind::Replace:
            text = rowText;
            break;
        case errRowKind::Append:
            text += rowText;
            break;
        case errRowKind::SystemError:
            // The device's detail follows the system error text directly, with no separator.
            text += rowText + detail;
            break;
        case errRowKind::TrayEmpty:
            text += emptyTrayTexts(rowText, trays, traySelect);
            break;
        }
    }
    // The unknown form is picked for the same language as the rows.
    return withUnknownForm(text, error, uiTextOf(language, kUnknown.english, kUnknown.russian, kUnknown.chinese));
}

// Example: 6 (bits 0x2 and 0x4) gives the 0x2 row's text followed by the 0x4 row's text. The
// unknown form here is always the Chinese one.
QString deviceErrorTextWz(int error)
{
    QString text;
    for (const wzRow &row : kWzRows) {
        if (isSet(error, row.bit))
            text += QString::fromUtf8(row.text);
    }
    return withUnknownForm(text, error, kUnknown.chinese);
}

QString paperSizeDisplayName(const QString &word)
{
    // value gives a null string for a missing word, and every value in the table is non-null, so
    // isNull means the word has no direct key.
    QString key = directPaperKeys().value(word);
    if (key.isNull()) {
        key = word;
        // remove drops each part wherever it occurs, not only at the ends. Example: "iso-a5-white"
        // becomes "a5", then "A5"; "jis-b5r-white" becomes "b5r", then "B5R".
        for (const char *part : {"iso-", "iso_", "jis-", "na-", "roc-", "-white"})
            key.remove(QLatin1String(part));
    }
    const auto found = paperDisplayNames().constFind(key);
    // A key with no shown name is returned as it stands. For example, "na-legal-white" gives
    // "legal", which has no entry.
    return found == paperDisplayNames().constEnd() ? key : found.value();
}

int deviceColourKind(const QString &modelType)
{
    // Returns 1 when colorDevice contains the model type, otherwise 2.
    return colorDevice.contains(modelType) ? 1 : 2;
}
