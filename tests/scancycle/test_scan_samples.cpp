// The README's try-out as a new user meets it: the configuration files the
// program ships and the simulated device as its command line starts it
// without a folder, serving its three sample pages in the format asked. The
// shipped format (pdf) lists the one document holding all three pages; tiff
// and jpeg list the three pages.
#include "docTestUtil.h"
#include "scanWindowFixture.h"
#include "shippedStartup.h"
#include "simcli.h"

#include "protocol/devicePort.h"
#include "setting/setting.h"

#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kivsim;
using Access = MainWindowScanTestAccess;

namespace {

const QString kDevice = QStringLiteral("net;Quelmar.M1.A1B2C3;127.0.0.1");

int pdfPages(const QString &pdf)
{
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}));
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
}

} // namespace

TEST(ShippedConfiguration, TheSamplePagesAreListedInEachFormat)
{
    QTemporaryDir appDir;
    QTemporaryDir out;
    ASSERT_TRUE(appDir.isValid() && out.isValid());
    ASSERT_TRUE(startWithShippedConfig(appDir.path()));
    // What `kiv-simdevice` serves when started without --files.
    const SimCliOptions options = SimCli::parse({QStringLiteral("kiv-simdevice")});
    ASSERT_TRUE(options.error.isEmpty()) << options.error.toStdString();
    SimDevice device;
    device.setScanScript(options.script);
    ASSERT_TRUE(device.start());

    BoxAnswerer boxes;
    std::unique_ptr<MainWindow> window = startedWindow(device, kDevice, out.path());
    ASSERT_TRUE(window);
    auto *formats = setting::getInstanceEx()->findChild<QComboBox *>(QStringLiteral("comFileFormat"));
    auto *list = window->findChild<QListWidget *>(QStringLiteral("listWidgetImages"));
    ASSERT_TRUE(formats && list);

    struct Case
    {
        const char *format;
        int listed;       // entries of the page list
        const char *kind; // of the files the scan returns
        int files;
    };
    // The shipped format first, as a new user scans.
    const Case cases[] = {{"pdf", 1, "pdf", 1}, {"tiff", 3, "tif", 1}, {"jpeg", 3, "jpg", 3}};
    ASSERT_EQ(formats->currentText(), QStringLiteral("pdf"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        formats->setCurrentIndex(formats->findText(QLatin1String(c.format)));
        ASSERT_EQ(Access::record(*window).FileFormat, QLatin1String(c.format));
        Access::clickScan(*window);

        const QVector<QString> files = Access::scanFiles(*window);
        ASSERT_EQ(files.size(), c.files) << boxes.seen.join(QLatin1Char('\n')).toStdString();
        for (const QString &file : files)
            EXPECT_EQ(QFileInfo(file).suffix(), QLatin1String(c.kind));
        EXPECT_EQ(list->count(), c.listed);
        if (QLatin1String(c.format) == QLatin1String("pdf")) {
            EXPECT_EQ(pdfPages(files.first()), 3);
        }
    }
    EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join(QLatin1Char('\n')).toStdString();

    window->close();
    window.reset();
    kivDevicePort::setLoopbackOverride(0);
}
