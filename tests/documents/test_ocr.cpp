// OCR with the real engine and the "chi_sim" model placed beside the program:
// a rendered Chinese page becomes a searchable PDF and a text file, read back
// with poppler's tools, and the worker answers each run once.
#include "docTestUtil.h"
#include "ocrTestUtil.h"

#include "ocr/ocrGenerator.h"
#include "textPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kText = QStringLiteral("扫描测试 20240506");

class OcrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/chi_sim.traineddata")))
            << "the build places chi_sim.traineddata beside the programs";
        ASSERT_TRUE(dir.isValid());
    }

    QString page(const QString &name)
    {
        const QString file = dir.filePath(name);
        return renderTextPage(file, {kText}, QSize(1400, 300), 72) ? file : QString();
    }

    QString out(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

TEST_F(OcrTest, PagesBecomeSearchablePdfAndTextWithOneResult)
{
    const QString a = page(QStringLiteral("a.jpg"));
    const QString b = page(QStringLiteral("b.jpg"));
    ASSERT_FALSE(a.isEmpty()) << "no CJK font installed";
    ASSERT_FALSE(b.isEmpty());

    OcrWorkerHarness harness;
    harness.start({a, b});
    ASSERT_TRUE(harness.waitForResult(240000));
    EXPECT_TRUE(harness.lastOk());
    EXPECT_EQ(harness.lastFile(), out(QStringLiteral("ocr_b.pdf")) + '\n' + out(QStringLiteral("ocr_b.txt")));

    for (const QString &base : {QStringLiteral("ocr_a"), QStringLiteral("ocr_b")}) {
        SCOPED_TRACE(base.toStdString());
        const QString pdf = out(base + QStringLiteral(".pdf"));
        EXPECT_TRUE(QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}))
                        .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        EXPECT_TRUE(runTool(QStringLiteral("pdffonts"), {pdf}).contains("GlyphLessFont"));
        EXPECT_TRUE(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains("20240506"));
        EXPECT_TRUE(readFileBytes(out(base + QStringLiteral(".txt"))).contains("20240506"));
    }
    // No second answer follows.
    QCoreApplication::processEvents();
    EXPECT_FALSE(harness.waitForResult(500));
    EXPECT_EQ(harness.resultCount(), 1);
}

TEST_F(OcrTest, AFailedPictureEndsTheRunAndKeepsEarlierOutputs)
{
    const QString first = page(QStringLiteral("first.jpg"));
    ASSERT_FALSE(first.isEmpty());
    const QString missing = dir.filePath(QStringLiteral("missing.jpg"));
    const QString third = page(QStringLiteral("third.jpg"));

    OcrWorkerHarness harness;
    harness.start({first, missing, third});
    ASSERT_TRUE(harness.waitForResult(240000));
    EXPECT_FALSE(harness.lastOk());
    EXPECT_EQ(harness.lastFile(), out(QStringLiteral("ocr_missing.pdf")));
    EXPECT_TRUE(QFile::exists(out(QStringLiteral("ocr_first.pdf"))));
    EXPECT_TRUE(QFile::exists(out(QStringLiteral("ocr_first.txt"))));
    EXPECT_FALSE(QFile::exists(out(QStringLiteral("ocr_third.pdf"))));
    EXPECT_FALSE(QFile::exists(out(QStringLiteral("ocr_third.txt"))));
    EXPECT_EQ(harness.resultCount(), 1);
}

TEST_F(OcrTest, TextFileThatCannotBeWrittenIsCodeThree)
{
    const QString picture = page(QStringLiteral("scan.jpg"));
    ASSERT_FALSE(picture.isEmpty());
    // A folder in the text file's place.
    ASSERT_TRUE(QDir().mkpath(out(QStringLiteral("ocr_scan.txt"))));
    ocrGenerator generator;
    EXPECT_EQ(generator.startOCR(picture.toUtf8().constData(), out(QStringLiteral("ocr_scan")).toUtf8().constData()),
              ocrGenerator::OcrTextFailed);
    // The PDF written before stays.
    EXPECT_TRUE(runTool(QStringLiteral("pdftotext"), {out(QStringLiteral("ocr_scan.pdf")), QStringLiteral("-")})
                    .contains("20240506"));
}

} // namespace
