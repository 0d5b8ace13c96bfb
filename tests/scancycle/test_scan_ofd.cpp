// An OFD package of a scan from the simulated device, and the OFD command
// after a picture was opened from disk: the scan list is empty then, and the
// good package of the scan must stay as it was.
#include "scanWindowFixture.h"

#include "docTestUtil.h"

#include <QFileInfo>
#include <QListWidget>

using Access = MainWindowScanTestAccess;

class ScanOfd : public ScanWindowFixture
{
};

TEST_F(ScanOfd, AnOfdAfterOpeningAPictureFromDiskKeepsTheScansPackage)
{
    device->setScanScript(jpegScript(3));
    Access::clickScan(*window);
    ASSERT_EQ(Access::scanFiles(*window).size(), 3);
    const QString package =
        out.filePath(QStringLiteral("ofd_") + QFileInfo(Access::lastOutFile(*window)).baseName() + QStringLiteral(".ofd"));

    Access::clickOfd(*window);
    ASSERT_EQ(boxes->seen, QStringList{QStringLiteral("file create in--> |") + package});
    const QByteArray made = readFileBytes(package);
    EXPECT_TRUE(readZipEntry(package, QStringLiteral("Doc_0/Document.xml")).contains("<ofd:MaxUnitID>12</ofd:MaxUnitID>"));

    QTemporaryDir disk;
    const QString picture = writePicture(disk.filePath(QStringLiteral("photo.jpg")), 30, 20, Qt::red);
    ASSERT_TRUE(Access::openFromDisk(*window, picture));
    EXPECT_EQ(child<QListWidget>("listWidgetImages")->count(), 1);
    boxes->seen.clear();

    Access::clickOfd(*window);
    EXPECT_EQ(boxes->seen, QStringList{QStringLiteral("File generation failed|No OFD document was made: there are no "
                                                      "scanned pictures to use")});
    EXPECT_EQ(readFileBytes(package), made);
}
