// The scan limit of the JPEG gate: a progressive JPEG of up to 100 scans is
// converted, one more and every conversion refuses it, before any decoding.
#include "convertFixtures.h"
#include "jpegBomb.h"
#include "picConvert/jpegStructure.h"
#include "picConvert/tiffCovert.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

using namespace fixtures;

TEST(JpegScans, AHundredScansAreConvertedOneMoreIsRefused)
{
    const struct
    {
        int acScans; // after the one DC scan
        bool accepted;
    } cases[] = {{99, true}, {100, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.acScans + 1);
        QTemporaryDir dir;
        const QString jpg = dir.filePath("scan.jpg");
        const QByteArray bytes = jpegbomb::manyScans(200, c.acScans);
        writeFile(jpg, bytes);
        // Both are sound progressive JPEGs for a decoder: a mid-grey page.
        const cv::Mat decoded = cv::imread(jpg.toStdString(), cv::IMREAD_GRAYSCALE);
        ASSERT_EQ(decoded.cols, 200);
        EXPECT_EQ(decoded.at<uchar>(100, 100), 128);
        EXPECT_EQ(picconv::inspectJpeg(jpg).scans, qMin(c.acScans + 1, 100));

        tiffCovert converter(nullptr);
        QString pdf;
        EXPECT_EQ(converter.picToPdf({jpg}, pdf, QStringLiteral("a4")), c.accepted);
        EXPECT_EQ(QFile::exists(pdf), c.accepted);
        EXPECT_EQ(converter.picToPdfScale({jpg}, pdf, 2, QStringLiteral("a4")), c.accepted);
        EXPECT_EQ(converter.jpegScale({jpg}, 2), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(QImage(jpg).size(), QSize(400, 400));
        } else {
            EXPECT_EQ(readFile(jpg), bytes);
            EXPECT_EQ(folderEntries(dir.path()), QStringList{"scan.jpg"});
        }
    }
}
