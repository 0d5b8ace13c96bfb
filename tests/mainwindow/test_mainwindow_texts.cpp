// The main window's text table and the translation of its form.
#include "mainwindowFixture.h"
#include "mainwindowTestAccess.h"

#include "../support/textFit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdlib>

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

namespace {

// The colour most pixels of a picture have.
QRgb mostCommonColour(const QImage &picture)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    QRgb common = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    }
    return common;
}

// The mean grey of a picture's opaque pixels.
int opaqueGrey(const QImage &shown)
{
    const QImage picture = shown.convertToFormat(QImage::Format_ARGB32);
    long sum = 0;
    long count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) > 128) {
                sum += qGray(picture.pixel(x, y));
                ++count;
            }
    return count ? int(sum / count) : -1;
}

// The button as its style paints it with the pointer over it.
QImage paintedHovered(QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.state |= QStyle::State_MouseOver;
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QImage canvas(button->size(), QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    button->style()->drawControl(QStyle::CE_PushButton, &option, &painter, button);
    return canvas;
}

const char *const kBottomButtons[] = {"btnScanSet", "btnPort", "btnAbout", "btnClose"};
// Pixels between a bottom button's text and its 2-pixel border, at least.
constexpr int kBottomButtonAir = 6;

} // namespace

// Every text of the window fits its widget, also the scan button's text
// while a scan runs, in each language, skin and look, at the size the
// window takes on a 1366 x 768 and on a 1920 x 1080 screen: the bottom
// buttons keep air around their texts, the attribute table's labels stay on
// one line, and the scan icon stays visible on the pointed-at scan button.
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

                for (const char *name : kBottomButtons) {
                    auto *button = window->findChild<QPushButton *>(QLatin1String(name));
                    const int text = button->fontMetrics().horizontalAdvance(button->text());
                    EXPECT_GE((button->width() - text) / 2 - 2, kBottomButtonAir)
                        << name << " \"" << button->text().toStdString() << "\" " << button->width();
                }

                auto *table = window->findChild<QTableView *>(QStringLiteral("tableViewImages"));
                MainWindowTestAccess::showTableView(*window, cv::Mat(40, 30, CV_8UC3), QStringLiteral("ori_image_1"),
                                                    QStringLiteral("Image_1.jpg"));
                for (int row = 0; row < table->model()->rowCount(); ++row) {
                    const QString label = table->model()->index(row, 0).data().toString();
                    EXPECT_LT(table->viewport()->fontMetrics().horizontalAdvance(label), table->columnWidth(0))
                        << label.toStdString();
                }

                auto *scan = window->findChild<QPushButton *>(QStringLiteral("btnScan"));
                const QImage hovered = paintedHovered(scan);
                const int icon = opaqueGrey(scan->icon().pixmap(scan->iconSize()).toImage());
                EXPECT_GE(std::abs(qGray(mostCommonColour(hovered)) - icon), 80)
                    << "ground " << qGray(mostCommonColour(hovered)) << " icon " << icon;

                scan->setText(MainWindowTestAccess::texts(*window).strScanning);
                scan->setEnabled(false);
                QCoreApplication::processEvents();
                EXPECT_LE(scan->sizeHint().width(), scan->width()) << scan->text().toStdString();
            }
        }
    }
}
