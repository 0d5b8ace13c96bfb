// Opening a picture from disk through the open-file button.
#include "pagesFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGraphicsView>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <opencv2/imgcodecs.hpp>

// Three pictures are opened one after another through the same window. Each open replaces the page
// list rather than adding to it, so after the second and third open the list still holds a single
// page.
TEST(PageOpen, PicturesOpenedFromDiskBecomeTheOnePage)
{
    PageWindow w;
    auto &p = w.pages();
    QTemporaryDir disk;
    // Each case has its own width and height, so the attribute rows prove which picture was
    // loaded. The rotatable flag is the state the two turn buttons are expected to end in: enabled
    // for the JPEG case, disabled for the PNG and BMP cases.
    const struct
    {
        const char *name;
        int width;
        int height;
        bool rotatable;
    } cases[] = {{"photo.jpg", 640, 480, true}, {"photo.png", 33, 21, false}, {"photo.bmp", 20, 31, false}};
    for (const auto &c : cases) {
        const QString path = disk.filePath(QString::fromLatin1(c.name));
        // Red in OpenCV's blue-green-red order.
        writePicture(path, cv::Mat(c.height, c.width, CV_8UC3, cv::Scalar(0, 0, 255)));
        // FileDialogAnswer gives the next file dialog this path as its choice; its answered flag
        // records that a dialog was actually shown.
        FileDialogAnswer answer(path);
        p.openFileButton();
        EXPECT_TRUE(answer.answered);

        auto *list = w.widget<QListWidget>("listWidgetImages");
        ASSERT_EQ(list->count(), 1) << c.name;
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("1"));
        EXPECT_FALSE(list->item(0)->icon().isNull());
        // The code name and the shown name are both the fixed first-page name, whatever the file
        // is called.
        EXPECT_EQ(p.codeNames(), QList<QString>({"原始图"}));
        EXPECT_EQ(p.showNames(), QList<QString>({"原始图"}));
        // Only the file name is listed, not the folder it was opened from.
        EXPECT_EQ(p.imageNames(), QList<QString>({QString::fromLatin1(c.name)}));
        // Attribute row 2 holds the height and row 3 the width, e.g. "480" and "640" for the JPEG.
        EXPECT_EQ(p.attrValue(2), QString::number(c.height));
        EXPECT_EQ(p.attrValue(3), QString::number(c.width));
        // The page counts as a picture from disk, with no scanned files behind it.
        EXPECT_TRUE(p.localPic());
        EXPECT_TRUE(p.scanFiles().isEmpty());
        // Full size, RGB order.
        ASSERT_EQ(p.mats().first().cols, c.width);
        // The red written as (0, 0, 255) reads back in channel 0, so the matrix is held in RGB
        // order; the bound is 240 rather than 255 to allow for JPEG loss.
        EXPECT_GT(p.mats().first().at<cv::Vec3b>(0, 0)[0], 240);
        EXPECT_EQ(p.imageSrc().size(), QSize(c.width, c.height));
        EXPECT_EQ(p.qImages().first().size(), QSize(c.width, c.height));
        EXPECT_EQ(w.widget<QPushButton>("btnLeftFlip")->isEnabled(), c.rotatable) << c.name;
        EXPECT_EQ(w.widget<QPushButton>("btnRIghtFlip")->isEnabled(), c.rotatable) << c.name;
        // Opening alone shows nothing; a click on the page is needed before a picture item exists.
        EXPECT_EQ(p.pixItem(), nullptr);
    }
    // Any message boxes are joined into the failure text so the test output shows them.
    EXPECT_TRUE(w.boxes().isEmpty()) << w.boxes().join(QLatin1Char('\n')).toStdString();
}

TEST(PageOpen, CancelledOrUnreadableOpens)
{
    PageWindow w;
    auto &p = w.pages();
    const QString scanned = w.outFile(QStringLiteral("scan.jpg"));
    writePicture(scanned, texturedPicture(40, 50, 3));
    // A scanned page is loaded first so the failed opens can be checked against a list that is not
    // empty.
    ASSERT_TRUE(w.loadScan({scanned}));

    {
        // An empty answer stands for a cancelled dialog.
        FileDialogAnswer cancel{QString()};
        p.openFileButton();
        EXPECT_TRUE(cancel.answered);
    }
    // A cancelled open warns but keeps the scanned page and its list entry.
    EXPECT_EQ(w.boxes(), QStringList{"warn|open pic fail"});
    EXPECT_EQ(p.codeNames(), QList<QString>({"ori_image_1"}));
    EXPECT_EQ(w.widget<QListWidget>("listWidgetImages")->count(), 1);

    // A PDF chosen under "All files" does not read as a picture.
    w.clearBoxes();
    const QString pdf = w.outFile(QStringLiteral("doc.pdf"));
    // The file has only a PDF header and trailer, nothing a picture reader can decode.
    writeFile(pdf, "%PDF-1.4\n%%EOF\n");
    {
        FileDialogAnswer answer(pdf);
        p.openFileButton();
    }
    EXPECT_EQ(w.boxes(), QStringList{"warn|open pic fail"});
    // After this failed read the earlier page is no longer listed and the window counts as showing
    // a picture from disk.
    EXPECT_TRUE(p.codeNames().isEmpty());
    EXPECT_TRUE(p.localPic());
    EXPECT_EQ(w.widget<QListWidget>("listWidgetImages")->count(), 0);
}

TEST(PageOpen, OpenedPictureIsShownAndTurnedInItsOwnFile)
{
    PageWindow w;
    auto &p = w.pages();
    // The view gets a size so that the click below has somewhere to draw the page.
    w.widget<QGraphicsView>("graphicsView")->resize(100, 100);
    // The output folder holds an unrelated picture of the same name.
    writePicture(w.outFile(QStringLiteral("same.jpg")), cv::Mat(10, 10, CV_8UC3, cv::Scalar(0, 255, 0)));
    QTemporaryDir disk;
    const QString path = disk.filePath(QStringLiteral("same.jpg"));
    writePicture(path, cv::Mat(40, 30, CV_8UC3, cv::Scalar(0, 0, 255)));
    // openLocal opens the path directly, without a dialog.
    ASSERT_TRUE(p.openLocal(path));

    p.click(0);
    ASSERT_NE(p.pixItem(), nullptr);
    EXPECT_EQ(p.imageSrc().size(), QSize(30, 40));
    EXPECT_GT(p.imageSrc().pixelColor(5, 5).red(), 240);

    // The turn rewrites the file the picture was opened from: 30 x 40 becomes 40 x 30, and the
    // matrix and view follow.
    p.turnLeft();
    const cv::Mat turned = cv::imread(path.toStdString());
    EXPECT_EQ(turned.cols, 40);
    EXPECT_EQ(turned.rows, 30);
    EXPECT_EQ(p.imageSrc().size(), QSize(40, 30));
    EXPECT_EQ(p.mats().first().cols, 40);
    // The same-named picture in the output folder is still 10 wide, so the turn did not write
    // there.
    EXPECT_EQ(cv::imread(w.outFile(QStringLiteral("same.jpg")).toStdString()).cols, 10);
}
