// The program as a new user meets it: the configuration files it ships, the
// simulated device serving three pages, and a scan in each picture format the
// settings panel offers. Every page comes back as a thumbnail, the first page
// is shown, and the panel, the scan record and the scan-settings file name one
// format.
#include "scanWindowFixture.h"
#include "shippedStartup.h"
#include "simdevice.h"

#include "common/wekcommon.h"
#include "kivPixItem.h"
#include "protocol/devicePort.h"
#include "setting/setting.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <vector>

using namespace kivsim;
using Access = MainWindowScanTestAccess;

namespace {

const QString kDevice = QStringLiteral("net;Quelmar.M1.Y7;127.0.0.1");
const QSize kPageSize(60, 40);

QColor pageColour(int page)
{
    return QColor::fromHsv((page * 90) % 360, 220, 220);
}

QByteArray jpegPage(int page)
{
    QImage picture(kPageSize, QImage::Format_RGB32);
    picture.fill(pageColour(page));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    return bytes;
}

// The three pages as the device delivers them in `format`: one picture file
// each, or one TIFF holding all three.
SimScanScript threePages(const QString &format, const QString &folder)
{
    SimScanScript s;
    s.steps = {SimTaskStep::of("QUEUED"), SimTaskStep::of("FINISHED", -1)};
    if (format == QLatin1String("tiff")) {
        std::vector<cv::Mat> pages;
        for (int page = 1; page <= 3; ++page) {
            const QColor c = pageColour(page);
            pages.emplace_back(kPageSize.height(), kPageSize.width(), CV_8UC3, cv::Scalar(c.blue(), c.green(), c.red()));
        }
        const QString path = folder + QStringLiteral("/scan.tif");
        cv::imwritemulti(path.toStdString(), pages);
        s.files.append(SimServedFile::fromPath(path));
    } else {
        for (int page = 1; page <= 3; ++page)
            s.files.append(SimServedFile::fromData(QStringLiteral("scan_%1.jpg").arg(page), jpegPage(page)));
    }
    return s;
}

QString storedFormat()
{
    QSettings file(wekCommon::getScanSetParFilePath(), QSettings::IniFormat);
    return file.value(QStringLiteral("kivScanSet/FileFormat")).toString();
}

kivPixItem *shownPage(MainWindow &window)
{
    const auto *view = window.findChild<QGraphicsView *>(QStringLiteral("graphicsView"));
    if (!view || !view->scene())
        return nullptr;
    for (QGraphicsItem *item : view->scene()->items()) {
        if (auto *page = qobject_cast<kivPixItem *>(item->toGraphicsObject()))
            return page;
    }
    return nullptr;
}

} // namespace

TEST(ShippedConfiguration, EveryPictureFormatShowsEveryPageAndTheFirstOne)
{
    QTemporaryDir appDir;
    QTemporaryDir out;
    QTemporaryDir served;
    ASSERT_TRUE(appDir.isValid() && out.isValid() && served.isValid());
    ASSERT_TRUE(startWithShippedConfig(appDir.path()));
    SimDevice device;
    ASSERT_TRUE(device.start());

    BoxAnswerer boxes;
    std::unique_ptr<MainWindow> window = startedWindow(device, kDevice, out.path());
    ASSERT_TRUE(window);
    // The styled look, where the document buttons are reachable.
    for (const char *button : {"btnOcr", "btnOfd"})
        EXPECT_FALSE(window->findChild<QWidget *>(QLatin1String(button))->isHidden()) << button;

    setting *panel = setting::getInstanceEx();
    auto *formats = panel->findChild<QComboBox *>(QStringLiteral("comFileFormat"));
    auto *counter = panel->findChild<QSpinBox *>(QStringLiteral("spPicCounts"));
    ASSERT_TRUE(formats && counter);
    // The shipped settings are all offered: the first start shows and scans them as stored.
    EXPECT_EQ(formats->currentText(), storedFormat());
    EXPECT_EQ(Access::record(*window).FileFormat, storedFormat());

    QStringList scanned;
    for (int i = 0; i < formats->count(); ++i) {
        const QString format = formats->itemText(i);
        const bool jpeg = format == QLatin1String("jpeg") || format == QLatin1String("jpg");
        const bool picture = jpeg || format == QLatin1String("tiff") || format == QLatin1String("bmp")
                             || format == QLatin1String("png");
        if (!picture)
            continue;
        SCOPED_TRACE(format.toStdString());
        scanned << format;
        // The user's choice in the panel.
        formats->setCurrentIndex(i);
        EXPECT_EQ(Access::record(*window).FileFormat, format);
        EXPECT_EQ(storedFormat(), format);

        device.setScanScript(threePages(format, served.path()));
        const int countedBefore = counter->value();
        Access::clickScan(*window);

        EXPECT_EQ(window->findChild<QListWidget *>(QStringLiteral("listWidgetImages"))->count(), 3)
            << boxes.seen.join(QLatin1Char('\n')).toStdString();
        const kivPixItem *page = shownPage(*window);
        ASSERT_NE(page, nullptr) << "no page in the viewer";
        EXPECT_EQ(page->boundingRect().size().toSize(), kPageSize);
        // The zoom label tells the shown page's fitted scale, not the form's placeholder.
        const auto *view = window->findChild<QGraphicsView *>(QStringLiteral("graphicsView"));
        const double fit = qMin(double(view->width()) / kPageSize.width(), double(view->height()) / kPageSize.height());
        EXPECT_DOUBLE_EQ(page->scale(), fit);
        EXPECT_TRUE(window->findChild<QLabel *>(QStringLiteral("labelScaling"))
                        ->text()
                        .endsWith(QStringLiteral(": %1%").arg(fit * 100, 0, 'f', 2)))
            << window->findChild<QLabel *>(QStringLiteral("labelScaling"))->text().toStdString();
        const QAbstractItemModel *attributes =
            window->findChild<QTableView *>(QStringLiteral("tableViewImages"))->model();
        EXPECT_TRUE(attributes->index(0, 1).data().toString().endsWith(QStringLiteral("_1")));
        EXPECT_EQ(attributes->index(1, 1).data().toString(), QFileInfo(Access::scanFiles(*window).value(0)).fileName());
        // JPEG pictures count for the panel's joining, one per page.
        EXPECT_EQ(counter->value() - countedBefore, jpeg ? 3 : 0);

        EXPECT_EQ(formats->currentText(), format);
        EXPECT_EQ(Access::record(*window).FileFormat, format);
        EXPECT_EQ(storedFormat(), format);
    }
    EXPECT_EQ(scanned, (QStringList{QStringLiteral("tiff"), QStringLiteral("jpeg")}));
    EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join(QLatin1Char('\n')).toStdString();

    window->close();
    window.reset();
    kivDevicePort::setLoopbackOverride(0);
}
