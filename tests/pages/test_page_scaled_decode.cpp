// Feeder JPEGs reduced by 2 or more are decoded at a reduced scale: the page
// list must show the same items, sizes and attributes as a full decode
// reduced afterwards, whatever kind of JPEG the device wrote.
#include "pagesFixture.h"

#include "../support/exifOrientation.h"
#include "../support/libjpegBytes.h"
#include "mainwindow/pageReduction.h"
#include "picConvert/pictureReader.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace {

QByteArray encoded(const cv::Mat &mat, const std::vector<int> &params = {})
{
    std::vector<uchar> bytes;
    EXPECT_TRUE(cv::imencode(".jpg", mat, bytes, params));
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(bytes.size()));
}

// A four-channel CMYK JPEG written by libjpeg (OpenCV writes none).
QByteArray cmykJpeg(int width, int height)
{
    const cv::Mat ink = texturedPicture(width, height, 4);
    return libjpegBytes(QSize(width, height), 4, JCS_CMYK, [&ink](int y) { return ink.ptr<uchar>(y); });
}

struct Fixture
{
    const char *what;
    QByteArray bytes;
};

// Twelve produced files, so that a feeder scan at 300 dpi is reduced by 5.
std::vector<Fixture> fixtures()
{
    const cv::Mat colour = texturedPicture(1001, 1403, 3);
    const QByteArray plain = encoded(colour);
    std::vector<Fixture> all = {
        {"baseline, odd size, no Exif", plain},
        {"progressive", encoded(texturedPicture(1203, 1701, 3), {cv::IMWRITE_JPEG_PROGRESSIVE, 1})},
        {"greyscale", encoded(texturedPicture(999, 1405, 1))},
        {"CMYK", cmykJpeg(826, 1169)},
        {"quarter turn", withExifOrientation(plain, 6)},
        {"other quarter turn", withExifOrientation(plain, 8)},
        {"half turn", withExifOrientation(plain, 3)},
        // 999 and 1000 decode to the same side at 1/4, yet reduce by 5 to
        // 199 and 200: the turn cannot be told from the scaled decode.
        {"quarter turn, nearly square", withExifOrientation(encoded(texturedPicture(999, 1000, 3)), 6)},
        {"upright Exif, lower quality", withExifOrientation(encoded(colour, {cv::IMWRITE_JPEG_QUALITY, 60}), 1)},
        {"sliver", encoded(texturedPicture(7, 1500, 3))},
        // Fill bytes may stand before any marker.
        {"fill bytes before a marker", plain.left(2) + QByteArray(3, '\xFF') + plain.mid(2)},
    };
    std::vector<uchar> png;
    EXPECT_TRUE(cv::imencode(".png", texturedPicture(640, 480, 3), png));
    all.push_back({"PNG content named .jpg", QByteArray(reinterpret_cast<const char *>(png.data()),
                                                        static_cast<int>(png.size()))});
    return all;
}

// What the page list held before: the file decoded at full size, reduced,
// in RGB order.
cv::Mat fullDecodeReduced(const QString &file, int factor)
{
    cv::Mat page = picconv::reducedMatrix(cv::imread(file.toStdString(), cv::IMREAD_COLOR), factor);
    cv::cvtColor(page, page, cv::COLOR_BGR2RGB);
    return page;
}

// The same content averaged over each reduced pixel, which the decoder's
// own scaling approaches. Pages read either way stay above 25 dB of it (the
// full decode's plain linear reduction aliases the fine pattern); a turned
// or colour-swapped page falls far below.
cv::Mat areaReduced(const QString &file, const cv::Size &size)
{
    cv::Mat page = cv::imread(file.toStdString(), cv::IMREAD_COLOR);
    cv::resize(page, page, size, 0, 0, cv::INTER_AREA);
    cv::cvtColor(page, page, cv::COLOR_BGR2RGB);
    return page;
}

} // namespace

TEST(PageScaledDecode, ListShowsTheItemsSizesAndAttributesOfAFullDecode)
{
    const std::vector<Fixture> all = fixtures();
    for (const Fixture &f : all)
        ASSERT_FALSE(f.bytes.isEmpty()) << f.what;

    const struct
    {
        int resolution;
        int files;
        int factor; // decoded at 1/4, 1/8 and 1/2
    } scans[] = {{300, 12, 5}, {1200, 12, 10}, {1200, 10, 3}};
    for (const auto &scan : scans) {
        PageWindow w;
        auto &p = w.pages();
        p.scanParam().OriginalSource = QStringLiteral("adf");
        p.scanParam().Resolution = scan.resolution;
        QStringList files;
        for (int i = 0; i < scan.files; ++i) {
            files << w.outFile(QStringLiteral("scan_%1.jpg").arg(i + 1));
            writeFile(files.last(), all[static_cast<size_t>(i)].bytes);
        }
        ASSERT_TRUE(w.loadScan(files)) << w.boxes().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(p.picScale(), scan.factor);
        EXPECT_TRUE(w.boxes().isEmpty()) << w.boxes().join(QLatin1Char('\n')).toStdString();

        auto *list = w.widget<QListWidget>("listWidgetImages");
        ASSERT_EQ(list->count(), scan.files);
        ASSERT_EQ(p.mats().size(), scan.files);
        for (int i = 0; i < scan.files; ++i) {
            const char *what = all[static_cast<size_t>(i)].what;
            const cv::Mat before = fullDecodeReduced(files.at(i), scan.factor);
            const cv::Mat &shown = p.mats().at(i);
            SCOPED_TRACE(::testing::Message() << what << ", factor " << scan.factor);
            EXPECT_EQ(list->item(i)->text(), QString::number(i + 1));
            EXPECT_EQ(p.codeNames().at(i), QStringLiteral("ori_image_%1").arg(i + 1));
            EXPECT_EQ(p.imageNames().at(i), QStringLiteral("scan_%1.jpg").arg(i + 1));
            EXPECT_EQ(shown.size(), before.size());
            EXPECT_EQ(shown.type(), before.type());
            if (shown.size() != before.size() || shown.type() != before.type())
                continue;
            EXPECT_GT(psnr(areaReduced(files.at(i), before.size()), shown), 25.0);

            // The attribute table gives the page's size in its file, turned
            // as the page is shown, even where the reduced page cannot tell
            // the turn.
            p.click(i);
            const cv::Mat whole = cv::imread(files.at(i).toStdString(), cv::IMREAD_COLOR);
            EXPECT_EQ(p.attrValue(0), QStringLiteral("ori_image_%1").arg(i + 1));
            EXPECT_EQ(p.attrValue(2), QString::number(whole.rows));
            EXPECT_EQ(p.attrValue(3), QString::number(whole.cols));
        }
    }
}

TEST(PageScaledDecode, UnreadableJpegStillFails)
{
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"not a picture", QByteArray("not a picture")},
        {"header only", encoded(texturedPicture(300, 400, 3)).left(400)},
    };
    for (const auto &c : cases) {
        PageWindow w;
        auto &p = w.pages();
        p.scanParam().OriginalSource = QStringLiteral("adf");
        p.scanParam().Resolution = 1200; // reduced by 3
        const QString file = w.outFile(QStringLiteral("scan_1.jpg"));
        writeFile(file, c.bytes);
        EXPECT_FALSE(w.loadScan({file})) << c.what;
        EXPECT_EQ(w.boxes(), QStringList{QStringLiteral("warn|") + file + QStringLiteral("open fail or not support")})
            << c.what;
        EXPECT_TRUE(p.mats().isEmpty()) << c.what;
    }
}
