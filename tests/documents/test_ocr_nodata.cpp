// OCR from a program whose folder holds no language data, and the worker's
// answers when there is nothing to do or the list comes late.
#include "docTestUtil.h"
#include "ocrTestUtil.h"

#include "ocr/ocrGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(OcrWithoutData, EngineFailsAndNothingIsWritten)
{
    ASSERT_FALSE(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/chi_sim.traineddata")));
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("scan.jpg"));
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(picture));

    ocrGenerator generator;
    EXPECT_EQ(generator.startOCR(picture.toUtf8().constData(), dir.filePath(QStringLiteral("ocr_scan")).toUtf8().constData()),
              ocrGenerator::OcrNoEngine);

    OcrWorkerHarness harness;
    harness.start({picture});
    ASSERT_TRUE(harness.waitForResult(60000));
    EXPECT_FALSE(harness.lastOk());
    // The run names what was missing.
    EXPECT_EQ(harness.lastReason(), ocrGenerator::OcrNoEngine);
    EXPECT_EQ(harness.lastFile(), QCoreApplication::applicationDirPath() + QStringLiteral("/chi_sim.traineddata"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("scan.jpg")});
}

TEST(OcrWorker, EmptyListIsAnsweredAndALateListIsAwaited)
{
    OcrWorkerHarness harness;
    harness.start({});
    ASSERT_TRUE(harness.waitForResult(30000));
    EXPECT_FALSE(harness.lastOk());
    EXPECT_TRUE(harness.lastFile().isEmpty());

    // The run consumed the list: a new request waits until a list is given.
    harness.requestRun();
    EXPECT_FALSE(harness.waitForResult(800));
    harness.init({});
    ASSERT_TRUE(harness.waitForResult(30000));
    EXPECT_EQ(harness.resultCount(), 2);
}

} // namespace
