// The OFD button: the boxes it shows and the package it leaves behind.
#include "../support/noisePicture.h"
#include "../support/peakMemory.h"
#include "../support/scratchMount.h"
#include "docTestUtil.h"
#include "jpegBomb.h"
#include "mainwindowFixture.h"
#include "mainwindowTestAccess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMessageBox>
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

// Every failure is reported as one, with the warning look, naming what was
// not made and why, even where an older package of the same name is still
// there: that one is kept as it was and never named as if it were new.
TEST_F(MainWindowOfd, FailedPackagesGiveTheFailureBoxAndKeepAnOlderOne)
{
    struct Case
    {
        const char *what;
        int damaged;      // index of the picture replaced by `damage`; -1 none
        QByteArray damage; // empty: the picture is removed
        bool olderPackage;
        int named;        // the picture the box names; -1: the scan has none
        bool listEmptied = false; // a picture was opened from disk since the scan
    };
    const QStringList three{QStringLiteral("Scan_1.jpg"), QStringLiteral("Scan_2.jpg"), QStringLiteral("Scan_3.jpg")};
    const QByteArray claim = jpegbomb::claimingSize(QSize(32000, 32000));
    const QByteArray scans = jpegbomb::manyScans(8192, 10000);
    const Case cases[] = {
        {"first picture unreadable", 0, "not a picture", false, 0},
        {"first picture unreadable, older package", 0, "not a picture", true, 0},
        {"second picture missing, older package", 1, QByteArray(), true, 1},
        {"first picture claims 32000 x 32000, older package", 0, claim, true, 0},
        {"second picture claims 32000 x 32000", 1, claim, false, 1},
        {"first picture of 10,001 scans, older package", 0, scans, true, 0},
        {"third picture of 10,001 scans, older package", 2, scans, true, 2},
        {"no pictures left in the scan list, older package", -1, QByteArray(), true, -1, true},
    };
    const QByteArray older("an earlier package");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(output.path()).removeRecursively();
        QDir().mkpath(output.path());
        for (const QString &name : three)
            ASSERT_FALSE(picture(name).isEmpty());
        if (c.damaged >= 0 && c.damage.isEmpty()) {
            QFile::remove(output.filePath(three.at(c.damaged)));
        } else if (c.damaged >= 0) {
            ASSERT_TRUE(writeFileBytes(output.filePath(three.at(c.damaged)), c.damage));
        }
        if (c.olderPackage) {
            ASSERT_TRUE(writeFileBytes(package(), older));
        }
        scanned(three);
        if (c.listEmptied)
            MainWindowTestAccess::scanFiles(*window).clear();
        boxes.seen.clear();
        boxes.icons.clear();

        QElapsedTimer clock;
        clock.start();
        click();
        // Generous for a loaded or sanitizer machine; a decode takes seconds
        // to minutes.
        EXPECT_LT(clock.elapsed(), 20000);
        const QString why = c.named < 0 ? QStringLiteral("there are no scanned pictures to use")
                                        : QStringLiteral("this picture cannot be read:\n")
                                              + output.filePath(three.at(c.named));
        EXPECT_EQ(boxes.seen,
                  QStringList{QStringLiteral("File generation failed|No OFD document was made: ") + why});
        EXPECT_EQ(boxes.icons, QVector<QMessageBox::Icon>{QMessageBox::Warning});
        EXPECT_TRUE(buttonEnabled());
        if (c.olderPackage) {
            EXPECT_EQ(readFileBytes(package()), older);
        } else {
            EXPECT_FALSE(QFile::exists(package()));
        }
        EXPECT_EQ(QDir(output.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

// An output folder that takes no package: the box names the package that
// could not be written and the system's reason; an older one stays.
TEST_F(MainWindowOfd, APackageThatCannotBeWrittenIsNamedWithWhy)
{
    QTemporaryDir scans;
    ASSERT_TRUE(scans.isValid());
    // Pictures of noise: larger than the room a full disk has left.
    QVector<QString> files;
    for (int k = 1; k <= 3; ++k) {
        const QString path = scans.filePath(QStringLiteral("Scan_%1.jpg").arg(k));
        ASSERT_TRUE(noisePicture(QSize(400, 400), quint32(k)).save(path, "JPG", 95));
        files << path;
    }
    for (const ScratchMount::Fault &fault : ScratchMount::kFaults) {
        SCOPED_TRACE(fault.name);
        ScratchMount folder(fault);
        if (!folder.isReady())
            GTEST_SKIP() << folder.whyNot().toStdString();
        MainWindowTestAccess::outPutPath(*window) = folder.path();
        MainWindowTestAccess::scanFiles(*window) = files;
        MainWindowTestAccess::lastOutFile(*window) = files.first();
        boxes.seen.clear();
        boxes.icons.clear();
        click();
        const QString target = folder.path() + QStringLiteral("/ofd_Scan_1.ofd");
        EXPECT_EQ(boxes.seen, QStringList{QStringLiteral("File generation failed|No OFD document was made: this file "
                                                         "could not be written:\n%1\n(%2)")
                                              .arg(target, QString::fromLatin1(fault.reason))});
        EXPECT_EQ(boxes.icons, QVector<QMessageBox::Icon>{QMessageBox::Warning});
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                      .filter(QStringLiteral("ofd")),
                  QStringList());
    }
}

// The failure box in each display language (the OFD button itself is shown
// in the Chinese display only).
TEST(MainWindowOfdTexts, TheFailureBoxSaysWhatAndWhyInEachLanguage)
{
    const struct
    {
        const char *language;
        const char *title;
        const char *notMade;
        const char *noPictures;
        const char *unreadable;
    } rows[] = {
        {"english", "File generation failed", "No OFD document was made: ", "there are no scanned pictures to use",
         "this picture cannot be read:\n"},
        {"russian", "Ошибка создания файла", "Документ OFD не создан: ", "нет отсканированных изображений",
         "не удаётся прочитать изображение:\n"},
        {"chinese", "文件生成失败", "未生成OFD文档: ", "没有可用的扫描图片", "无法读取此图片:\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.language);
        WindowMaker maker;
        WindowSetup setup;
        setup.language = QString::fromLatin1(row.language);
        std::unique_ptr<MainWindow> window = maker.make(setup);
        QTemporaryDir output;
        MainWindowTestAccess::outPutPath(*window) = output.path();
        const QString first = output.filePath(QStringLiteral("Scan_1.jpg"));
        ASSERT_TRUE(writeFileBytes(first, "not a picture"));
        BoxAnswerer boxes;
        const QString title = QString::fromUtf8(row.title) + QLatin1Char('|') + QString::fromUtf8(row.notMade);

        // A refused picture, then a scan list without pictures.
        MainWindowTestAccess::scanFiles(*window) = {first};
        MainWindowTestAccess::lastOutFile(*window) = first;
        QMetaObject::invokeMethod(window.get(), "on_btnOfd_clicked", Qt::DirectConnection);
        ASSERT_TRUE(writeFileBytes(first, jpegbomb::claimingSize(QSize(100, 100))));
        MainWindowTestAccess::scanFiles(*window).clear();
        QMetaObject::invokeMethod(window.get(), "on_btnOfd_clicked", Qt::DirectConnection);

        EXPECT_EQ(boxes.seen, (QStringList{title + QString::fromUtf8(row.unreadable) + first,
                                           title + QString::fromUtf8(row.noPictures)}));
        EXPECT_EQ(boxes.icons, (QVector<QMessageBox::Icon>{QMessageBox::Warning, QMessageBox::Warning}));
        EXPECT_FALSE(QFile::exists(output.filePath(QStringLiteral("ofd_Scan_1.ofd"))));
    }
}

// The page size comes from the first picture's header: a small file claiming
// a huge page costs no memory to the size of that page (3 GB decoded).
TEST_F(MainWindowOfd, PageSizeIsReadFromTheHeaderNotDecoded)
{
    for (const char *name : {"Scan_1.jpg", "Scan_2.jpg"})
        ASSERT_FALSE(picture(QString::fromLatin1(name)).isEmpty());
    ASSERT_TRUE(writeFileBytes(output.filePath(QStringLiteral("Scan_1.jpg")),
                               jpegbomb::claimingSize(QSize(32000, 32000))));
    scanned({QStringLiteral("Scan_1.jpg"), QStringLiteral("Scan_2.jpg")});
    if (!peakmemory::reset())
        GTEST_SKIP() << "the kernel does not let the peak memory be reset";
    const double before = peakmemory::mib();

    click();
    EXPECT_LT(peakmemory::mib() - before, 100.0);
    EXPECT_EQ(boxes.seen, QStringList{QStringLiteral("File generation failed|No OFD document was made: this picture "
                                                     "cannot be read:\n")
                                      + output.filePath(QStringLiteral("Scan_1.jpg"))});
    EXPECT_FALSE(QFile::exists(package()));

    // Within the cap, the header's size is the page size (pixels / 3.8),
    // also for a page of 289 Mpixel (a gigabyte decoded) that the file only
    // claims.
    const struct
    {
        QSize claimed;
        const char *box;
    } withinCap[] = {{QSize(2480, 3508), "0 0 652.000000 923.000000"},
                     {QSize(17000, 17000), "0 0 4473.000000 4473.000000"}};
    for (const auto &c : withinCap) {
        SCOPED_TRACE(c.box);
        ASSERT_TRUE(writeFileBytes(output.filePath(QStringLiteral("Scan_1.jpg")), jpegbomb::claimingSize(c.claimed)));
        boxes.seen.clear();
        ASSERT_TRUE(peakmemory::reset());
        const double start = peakmemory::mib();
        click();
        EXPECT_LT(peakmemory::mib() - start, 100.0);
        EXPECT_EQ(boxes.seen, QStringList{QStringLiteral("file create in--> |") + package()});
        EXPECT_TRUE(readZipEntry(package(), QStringLiteral("Doc_0/Document.xml"))
                        .contains(QByteArray("<ofd:PhysicalBox>") + c.box + "</ofd:PhysicalBox>"));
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
