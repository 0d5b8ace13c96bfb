// The device error-word tables (three languages and the Wz family's own) and
// the paper-size display names.
#include "mainwindowTestAccess.h"
#include "mainwindow/deviceStateTexts.h"

#include <gtest/gtest.h>

namespace {

// Four trays at "10" pages each, so no tray-shortage row can fire from the counts and the case
// shows only what its other bits give.
const TrayCurPages kFullTrays{QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10")};

// Sets the static MainWindow::iTraySelect for one scope and puts the earlier value back on
// destruction, so one case's select bits never reach the next case or test.
class TraySelectGuard
{
public:
    explicit TraySelectGuard(int select) : saved(MainWindow::iTraySelect) { MainWindow::iTraySelect = select; }
    ~TraySelectGuard() { MainWindow::iTraySelect = saved; }

private:
    int saved;
};

// Each row gives the error word, the tray page counts, the tray-select bits, the system-error
// detail and the exact English text expected, leading spaces included.
TEST(DeviceErrorTexts, EnglishRows)
{
    const struct
    {
        int word;
        TrayCurPages trays;
        int traySelect;
        const char *detail;
        const char *text;
    } cases[] = {
        {0, kFullTrays, 0, "", ""},
        // The cover rows replace: the last set one wins, 0x40 only alone.
        {0x3, kFullTrays, 0, "", " The right cover plate is opened"},
        {0x41, kFullTrays, 0, "", " The front cover is opened"},
        {0x40, kFullTrays, 0, "", "Cover plate opened"},
        {0x300, kFullTrays, 0, "", " Ink powder empty Toner low"},
        {0x1000, kFullTrays, 0, "E12", " system error:E12"},
        {0x1000, kFullTrays, 0, "", " system error:"},
        // Replaced cover text, then appended rows.
        {0x21 | 0x4000, kFullTrays, 0, "", " The lower right cover plate is opened Paper jam"},
        // Tray 1 needs no select bit; trays 2 to 4 need theirs.
        {0x2000, {"0", "10", "10", "10"}, 0, "", " Paper shortage in tray 1"},
        {0x2000, {"10", "10", "0", "10"}, 0x2 | 0x8, "", "unknown:8192"},
        {0x2000, {"10", "10", "0", "10"}, 0x4, "", " Paper shortage in tray 3"},
        {0x2000, {"0", "0", "0", "0"}, 0xE, "", " Paper shortage in tray 1 Paper shortage in tray 2 "
                                               "Paper shortage in tray 3 Paper shortage in tray 4"},
        {0x20000, kFullTrays, 0, "", " "},
        // Bits no row describes: the whole word, only when positive.
        {0x40000000, kFullTrays, 0, "", "unknown:1073741824"},
        {0x800, kFullTrays, 0, "", "unknown:2048"},
        {static_cast<int>(0x80000000u), kFullTrays, 0, "", ""},
        {static_cast<int>(0x80000100u), kFullTrays, 0, "", " Ink powder empty"},
    };
    // A fresh guard per case, made before the call, because the text reads the select bits from
    // the static. The word is printed in hex on failure.
    for (const auto &c : cases) {
        const TraySelectGuard select(c.traySelect);
        EXPECT_EQ(MainWindowTestAccess::errDescEn(c.trays, c.word, QString::fromUtf8(c.detail)),
                  QString::fromUtf8(c.text))
            << std::hex << c.word;
    }
}

// Select 0 here, so only tray 1 can report a shortage, as no other tray's select bit is set.
TEST(DeviceErrorTexts, ChineseRussianAndWzTables)
{
    const TraySelectGuard select(0);
    const TrayCurPages tray1Empty{QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("5")};
    EXPECT_EQ(MainWindowTestAccess::errDescZh(kFullTrays, 0x3, QString()), QStringLiteral(" 右侧盖板被打开"));
    // With both 0x1000 and 0x2000 set, the system-error text with its detail comes before the
    // tray-1 shortage, as the English rows do for 0x21 | 0x4000.
    EXPECT_EQ(MainWindowTestAccess::errDescZh(tray1Empty, 0x2000 | 0x1000, QStringLiteral("E7")),
              QStringLiteral(" 系统错误:E7 纸盒1缺纸"));
    EXPECT_EQ(MainWindowTestAccess::errDescZh(kFullTrays, 0x40000000, QString()), QStringLiteral("未知:1073741824"));
    // The Russian cover text carries two leading spaces, one more than the English rows.
    EXPECT_EQ(MainWindowTestAccess::errDescRu(kFullTrays, 0x1, QString()), QStringLiteral("  Передняя крышка открыта."));
    EXPECT_EQ(MainWindowTestAccess::errDescRu(tray1Empty, 0x2000, QString()), QStringLiteral(" Коробка 1 Нехватка бумаги"));
    EXPECT_EQ(MainWindowTestAccess::errDescRu(kFullTrays, 0x40000000, QString()), QStringLiteral("Неизвестно:1073741824"));

    // The Wz table appends every row and ignores trays and detail.
    EXPECT_EQ(MainWindowTestAccess::errDescWz(tray1Empty, 0x6, QStringLiteral("E1")),
              QStringLiteral("未按时完成的预防性维护 纸盒空"));
    // 0x8000 has a row in the Wz table although the English table is never tested with it.
    EXPECT_EQ(MainWindowTestAccess::errDescWz(kFullTrays, 0x8000, QString()), QStringLiteral(" 纸量低，"));
    // Bit 0 has no Wz row, so the whole word is printed as unknown, unlike the cover text the
    // other tables give for it.
    EXPECT_EQ(MainWindowTestAccess::errDescWz(kFullTrays, 0x1, QString()), QStringLiteral("未知:1"));
    // A negative word gives empty text, as in the English table.
    EXPECT_EQ(MainWindowTestAccess::errDescWz(kFullTrays, static_cast<int>(0x80000000u), QString()), QString());
}

// Device paper words against their display names. A name may hold a second line in parentheses,
// and unknown or empty words give empty text.
TEST(DeviceErrorTexts, PaperSizeNames)
{
    const struct
    {
        const char *word;
        const char *name;
    } cases[] = {
        {"iso-a4-white", "A4"},
        {"iso-a4-coloured", "A4"},
        {"iso-a3-white", "A3"},
        {"jis-b5-white", "B5"},
        {"na-legal-white", "legal"},
        {"unkown", ""},
        {"na-letter-white", "Letter\n(8.5x11R)"},
        {"custom_asian-legal_8.5x13.5in-white", "216x343\n(8.5x13.5)"},
        {"iso_sra4_225x320mm-white", "SRA4\n(225x320)"},
        {"invoice-white", "发票\n(5.5x8.5R)"},
        {"roc-16k-white", "16K"},
        {"A4", "A4"},
        {"", ""},
    };
    // The word is printed on failure so that the failing row can be seen.
    for (const auto &c : cases)
        EXPECT_EQ(paperSizeDisplayName(QString::fromUtf8(c.word)), QString::fromUtf8(c.name)) << c.word;
}

// "R7730D" gives 1 but "r7730d" gives 2, so the model match is case-sensitive, and anything
// unmatched gives 2.
TEST(DeviceErrorTexts, ColourKindByModelType)
{
    EXPECT_EQ(deviceColourKind(QStringLiteral("R7730D")), 1);
    EXPECT_EQ(deviceColourKind(QStringLiteral("M1X")), 2);
    EXPECT_EQ(deviceColourKind(QStringLiteral("r7730d")), 2);
}

} // namespace
