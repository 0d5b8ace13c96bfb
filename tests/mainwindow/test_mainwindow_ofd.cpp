// The OFD button: the boxes it shows and the package it leaves behind.
#include "docTestUtil.h"
#include "mainwindowFixture.h"
#include "mainwindowTestAccess.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMetaObject>
#include <QAbstractButton>

#include <gtest/gtest.h>

namespace {

class MainWindowOfd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = maker.make(WindowSetup{});
        ASSERT_TRUE(output.isValid());
        MainWindowTestAccess::outPutPath(*window) = output.path();
    }

    // A scan of pictures in the output folder; the first one is the scan's
    // first file.
    void scanned(const QStringList &names)
    {
        QVector<QString> files;
        for (const QString &name : names)
            files << output.filePath(name);
        MainWindowTestAccess::scanFiles(*window) = files;
        MainWindowTestAccess::lastOutFile(*window) = files.value(0);
    }

    QString picture(const QString &name)
    {
        QImage image(380, 760, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString path = output.filePath(name);
        return image.save(path) ? path : QString();
    }

    QString package() const { return output.filePath(QStringLiteral("ofd_Scan_1.ofd")); }

    void click()
    {
        QMetaObject::invokeMethod(window.get(), "on_btnOfd_clicked", Qt::DirectConnection);
    }

    bool buttonEnabled() const
    {
        return window->findChild<QAbstractButton *>(QStringLiteral("btnOfd"))->isEnabled();
    }

    WindowMaker maker;
    std::unique_ptr<MainWindow> window;
    QTemporaryDir output;
    BoxAnswerer boxes;
};

TEST_F(MainWindowOfd, ScanOfPicturesGivesThePackageAndItsBox)
{
    for (const char *name : {"Scan_1.jpg", "Scan_2.jpg", "Scan_3.jpg"})
        ASSERT_FALSE(picture(QString::fromLatin1(name)).isEmpty());
    scanned({QStringLiteral("Scan_1.jpg"), QStringLiteral("Scan_2.jpg"), QStringLiteral("Scan_3.jpg")});

    click();
    EXPECT_EQ(boxes.seen, QStringList{QStringLiteral("file create in--> |") + package()});
    EXPECT_TRUE(buttonEnabled());
    const ZipListing listing = listZip(package());
    ASSERT_TRUE(listing.ok);
    for (const char *entry : {"Doc_0/Res/Image_3.jpg", "Doc_0/Pages/Page_2/Content.xml"})
        EXPECT_TRUE(listing.names().contains(QString::fromLatin1(entry))) << entry;
    EXPECT_EQ(readZipEntry(package(), QStringLiteral("Doc_0/Res/Image_2.jpg")),
              readFileBytes(output.filePath(QStringLiteral("Scan_2.jpg"))));
    // Only the package is left beside the pictures.
    EXPECT_EQ(QDir(output.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 4);
}

// Every failure is reported as one, even where an older package of the same
// name is still there: that one is kept as it was.
TEST_F(MainWindowOfd, FailedPackagesGiveTheFailureBoxAndKeepAnOlderOne)
{
    struct Case
    {
        const char *what;
        QStringList files;
        bool corruptFirst;
        bool olderPackage;
    };
    const QStringList three{QStringLiteral("Scan_1.jpg"), QStringLiteral("Scan_2.jpg"), QStringLiteral("Scan_3.jpg")};
    const Case cases[] = {
        {"first picture unreadable", three, true, false},
        {"first picture unreadable, older package", three, true, true},
        {"second picture missing, older package", three, false, true},
    };
    const QByteArray older("an earlier package");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(output.path()).removeRecursively();
        QDir().mkpath(output.path());
        for (const QString &name : c.files)
            ASSERT_FALSE(picture(name).isEmpty());
        if (c.corruptFirst) {
            ASSERT_TRUE(writeFileBytes(output.filePath(c.files.first()), "not a picture"));
        } else {
            QFile::remove(output.filePath(c.files.at(1)));
        }
        if (c.olderPackage) {
            ASSERT_TRUE(writeFileBytes(package(), older));
        }
        scanned(c.files);
        boxes.seen.clear();

        click();
        EXPECT_EQ(boxes.seen, QStringList{QStringLiteral("File generation failed|") + package()});
        EXPECT_TRUE(buttonEnabled());
        if (c.olderPackage) {
            EXPECT_EQ(readFileBytes(package()), older);
        } else {
            EXPECT_FALSE(QFile::exists(package()));
        }
        EXPECT_EQ(QDir(output.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

TEST_F(MainWindowOfd, ScansOfOtherKindsAreRefusedWithoutWriting)
{
    const QString notice = QStringLiteral("message|please scan create /jpg/jpeg/tif/tiff ");
    for (const RefusedFirstFile &first : makeRefusedFirstFiles(output.path())) {
        SCOPED_TRACE(first.path.toStdString());
        MainWindowTestAccess::lastOutFile(*window) = first.path;
        MainWindowTestAccess::scanFiles(*window) = {first.path};
        boxes.seen.clear();
        click();
        EXPECT_EQ(boxes.seen, QStringList{first.kindRefused ? notice : notice + first.path});
        EXPECT_TRUE(buttonEnabled());
        EXPECT_EQ(QDir(output.path()).entryList({QStringLiteral("ofd_*")}, QDir::AllEntries | QDir::Hidden),
                  QStringList());
    }
}

} // namespace
