// JPEGs that would cost a decoder minutes or gigabytes are refused from their
// markers before any decoding, at every reduction factor and when opened from
// disk, with the box of a file that does not read, or of a picture too large
// to read where it is refused for what it would cost.
#include "pagesFixture.h"

#include "jpegBomb.h"

#include <gtest/gtest.h>

#include <QListWidget>

TEST(PageHostileJpeg, RefusedAtEveryReductionFactorAndWhenOpened)
{
    const struct
    {
        const char *what;
        QByteArray bytes;
        bool shown;
        bool tooLarge;
    } files[] = {
        {"10,001 scans over 8192 x 8192", jpegbomb::manyScans(8192, 10000), false, false},
        {"1.6 KB claiming 32000 x 32000", jpegbomb::claimingSize(QSize(32000, 32000)), false, true},
        {"137 KB of 100 scans refining 8000 x 8000", jpegbomb::refiningScans(8000, 100), false, true},
        {"100 scans, the most a JPEG may hold", jpegbomb::manyScans(64, 99), true, false},
    };
    const struct
    {
        const char *source;
        int resolution;
        int factor;
    } scans[] = {{"platen", 300, 1}, {"adf", 1200, 3}};
    for (const auto &file : files) {
        for (const auto &scan : scans) {
            SCOPED_TRACE(std::string(file.what) + ", " + scan.source);
            PageWindow w;
            auto &p = w.pages();
            p.scanParam().OriginalSource = QString::fromLatin1(scan.source);
            p.scanParam().Resolution = scan.resolution;
            const QString path = w.outFile(QStringLiteral("scan_1.jpg"));
            writeFile(path, file.bytes);

            // Refused from the markers: a decode would take a minute and
            // show the page. How long the refusal takes is kiv-hostilebench's.
            EXPECT_EQ(w.loadScan({path}), file.shown);
            EXPECT_EQ(p.picScale(), scan.factor);
            if (file.shown) {
                EXPECT_TRUE(w.boxes().isEmpty());
                ASSERT_EQ(p.mats().size(), 1);
                EXPECT_EQ(p.mats().first().cols, 64 / scan.factor);
                continue;
            }
            const QString tooLarge = QStringLiteral("warn|this picture is too large to read:\n") + path;
            EXPECT_EQ(w.boxes(), QStringList{file.tooLarge ? tooLarge
                                                           : QStringLiteral("warn|") + path
                                                                 + QStringLiteral("open fail or not support")});
            EXPECT_TRUE(p.mats().isEmpty());
            EXPECT_EQ(w.widget<QListWidget>("listWidgetImages")->count(), 0);

            if (scan.factor != 1)
                continue;
            w.clearBoxes();
            EXPECT_FALSE(p.openLocal(path));
            EXPECT_EQ(w.boxes(), QStringList{file.tooLarge ? tooLarge : QStringLiteral("warn|open pic fail")});
            EXPECT_TRUE(p.mats().isEmpty());
        }
    }
}
