// The main window's text table and the translation of its form.
#include "mainwindowFixture.h"
#include "mainwindowTestAccess.h"

#include "../support/textFit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>

TEST(MainWindowTexts, TableFollowsTheLanguageWordExactly)
{
    const struct
    {
        const char *word;
        const char *scan;
        const char *notConnected;
        const char *type;
    } cases[] = {
        {"english", "scan", "Device not connected, please connect the device", " type:"},
        {"russian", "Сканирование", "Устройство не подключено, подключите устройство", " страницы:"},
        {"chinese", "扫描", "设备未连接、请在端口界面连接设备", " 类型:"},
        {"English", "扫描", "设备未连接、请在端口界面连接设备", " 类型:"},
        {"", "扫描", "设备未连接、请在端口界面连接设备", " 类型:"},
        {"french", "扫描", "设备未连接、请在端口界面连接设备", " 类型:"},
    };
    for (const auto &c : cases) {
        stMainUiLanguageShow texts;
        fillMainUiTexts(texts, QString::fromUtf8(c.word));
        EXPECT_EQ(texts.strScan, QString::fromUtf8(c.scan)) << c.word;
        EXPECT_EQ(texts.strNotConnected, QString::fromUtf8(c.notConnected)) << c.word;
        EXPECT_EQ(texts.strType, QString::fromUtf8(c.type)) << c.word;
        EXPECT_FALSE(texts.strCreatingOcr2.isEmpty()) << c.word;
        EXPECT_FALSE(texts.strPdfPwdRule.isEmpty()) << c.word;
        EXPECT_FALSE(texts.strOpenPicFail.isEmpty()) << c.word;
    }
    stMainUiLanguageShow english;
    fillMainUiTexts(english, QStringLiteral("english"));
    EXPECT_EQ(english.strScanImageFirst, QStringLiteral("please scan create /jpg/jpeg/tif/tiff "));
    EXPECT_EQ(english.strCancel, QStringLiteral("cacel"));
    EXPECT_EQ(english.strScanning, QStringLiteral("scanning..please wait"));
}

// The scan code compares the scan button's text with the table's scan word,
// so the form's rendering must be that word in every language.
TEST(MainWindowTexts, ScanButtonReadsTheTableScanWord)
{
    for (const char *language : {"english", "russian", "chinese"}) {
        WindowMaker maker;
        WindowSetup setup;
        setup.language = QString::fromLatin1(language);
        bool ok = false;
        auto window = maker.make(setup, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(window->findChild<QPushButton *>(QStringLiteral("btnScan"))->text(),
                  MainWindowTestAccess::texts(*window).strScan)
            << language;
    }
}

TEST(MainWindowTexts, FormTranslatedOnlyWhileRetranslating)
{
    WindowMaker maker;
    WindowSetup setup;
    setup.language = QStringLiteral("english");
    auto window = maker.make(setup);
    auto *scan = window->findChild<QPushButton *>(QStringLiteral("btnScan"));
    auto *scanSet = window->findChild<QPushButton *>(QStringLiteral("btnScanSet"));
    auto *stateBox = window->findChild<QGroupBox *>(QStringLiteral("groupBox_2"));
    // The translator files lie beside the test program, as beside KivScanner.
    EXPECT_EQ(scan->text(), QStringLiteral("scan"));
    EXPECT_EQ(scanSet->text(), QStringLiteral("Scan settings"));
    EXPECT_EQ(stateBox->title(), QStringLiteral("Device state"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Scan client"));
    // Nothing stays installed afterwards.
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "扫描"), QStringLiteral("扫描"));

    // Without the file the form keeps its Chinese source texts.
    QTemporaryDir empty;
    MainWindowTestAccess::setAppDir(*window, empty.path());
    MainWindowTestAccess::initUiShow(*window);
    EXPECT_EQ(scan->text(), QStringLiteral("扫描"));
    EXPECT_EQ(scanSet->text(), QStringLiteral("扫描设置"));
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "扫描"), QStringLiteral("扫描"));
}

TEST(MainWindowTexts, RussianFormTexts)
{
    WindowMaker maker;
    WindowSetup setup;
    setup.language = QStringLiteral("russian");
    auto window = maker.make(setup);
    EXPECT_EQ(window->findChild<QPushButton *>(QStringLiteral("btnClose"))->text(), QStringLiteral("Закрыть"));
    EXPECT_EQ(window->findChild<QPushButton *>(QStringLiteral("btnCancelScan"))->text(),
              QStringLiteral("Отмена сканирования"));
}

// Every text of the window fits its widget, also the scan button's text
// while a scan runs, in each language, skin and look, at the size the
// window takes on a 1366 x 768 and on a 1920 x 1080 screen.
TEST(MainWindowTexts, TextsFitTheirWidgets)
{
    for (const QSize size : {QSize(983, 668), QSize(1382, 939)})
    for (const char *language : {"english", "russian", "chinese"}) {
        for (int skin : {0, 1, 2}) {
            for (const char *look : {"yes", "no"}) {
                SCOPED_TRACE(std::string(language) + " skin " + std::to_string(skin) + " qss " + look + " width " +
                             std::to_string(size.width()));
                WindowMaker maker;
                WindowSetup setup;
                setup.language = QString::fromLatin1(language);
                setup.skin = skin;
                setup.useQss = QString::fromLatin1(look);
                bool ok = false;
                auto window = maker.make(setup, &ok);
                ASSERT_TRUE(ok);
                window->resize(size);
                window->show();
                QCoreApplication::processEvents();
                EXPECT_TRUE(cutTexts(window.get()).isEmpty()) << cutTexts(window.get()).join(QLatin1Char('\n')).toStdString();

                auto *scan = window->findChild<QPushButton *>(QStringLiteral("btnScan"));
                scan->setText(MainWindowTestAccess::texts(*window).strScanning);
                scan->setEnabled(false);
                QCoreApplication::processEvents();
                EXPECT_LE(scan->sizeHint().width(), scan->width()) << scan->text().toStdString();
            }
        }
    }
}
