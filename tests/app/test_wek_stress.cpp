// wekCommon used from many threads at once: every read sees a whole value.
#include "common/wekcommon.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <atomic>
#include <spdlog/spdlog.h>
#include <thread>
#include <vector>

namespace {
// Even-numbered threads write and odd ones read, giving four of each, and every thread runs
// kRounds rounds.
constexpr int kThreads = 8;
constexpr int kRounds = 3000;
} // namespace

TEST(WekStress, ConcurrentWritersAndReadersSeeWholeValues)
{
    // The accessors log; keep the console quiet for this run.
    spdlog::set_level(spdlog::level::off);
    // Both lists are emptied and the checked values are seeded. The final counts then come from
    // this run alone, and a read before any write already has the expected form.
    wekCommon::clearScanFilePath();
    wekCommon::clearManualDevice();
    // Values of the forms checked, in place of what earlier tests of this
    // process left: a read before the first write sees these.
    wekCommon::setDeviceInfo(QStringLiteral("net;Quelmar.M0.S;10.0.0.0"));
    wekCommon::setHb7(QStringLiteral("Quelmar.M0%"));
    wekCommon::setLanguageShow(IS_ENGLISH_SHOW);

    const QRegularExpression infoForm(QStringLiteral("^net;Quelmar\\.M\\d+\\.S;10\\.0\\.\\d+\\.\\d+$"));
    const QRegularExpression nameForm(QStringLiteral("^Quelmar\\.M\\d+$"));
    std::atomic<int> badReads{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each writer uses n = t * kRounds + i, so no two rounds write the same number. Every
        // saved path and manual device stays distinct.
        threads.emplace_back([t, &infoForm, &nameForm, &badReads] {
            for (int i = 0; i < kRounds; ++i) {
                const QString n = QString::number(t * kRounds + i);
                if (t % 2 == 0) {
                    wekCommon::setDeviceInfo(QStringLiteral("net;Quelmar.M%1.S;10.0.%2.%3").arg(n).arg(t).arg(i % 250));
                    wekCommon::setHb7(QStringLiteral("Quelmar.M%1%").arg(n));
                    wekCommon::saveScanFilePath(QVector<QString>{QStringLiteral("/nowhere/%1.jpg").arg(n)});
                    wekCommon::saveManualDevice(n);
                    wekCommon::setLanguageShow(t % 4 ? IS_ENGLISH_SHOW : IS_RUSSIAN_SHOW);
                } else {
                    const QString info = wekCommon::getDeviceInfo();
                    const QString name = wekCommon::getDeviceName();
                    // A torn or mixed value fails its pattern and is counted. A null value is
                    // allowed.
                    if (!info.isNull() && !infoForm.match(info).hasMatch())
                        ++badReads;
                    if (!name.isNull() && !nameForm.match(name).hasMatch())
                        ++badReads;
                    const QString hb7 = wekCommon::getHb7();
                    if (!hb7.endsWith(QLatin1Char('%')))
                        ++badReads;
                    const QString language = wekCommon::getLanguageShow();
                    if (!language.isNull() && language != IS_ENGLISH_SHOW && language != IS_RUSSIAN_SHOW)
                        ++badReads;
                    // These results are not checked. The calls still add concurrent reads of the
                    // lists.
                    wekCommon::getScanJpgFiles();
                    wekCommon::checkIsRightDevice(hb7, name);
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // Logging is restored only after all threads have joined.
    spdlog::set_level(spdlog::level::info);

    EXPECT_EQ(badReads.load(), 0);
    const int writers = kThreads / 2;
    // With 4 writers × 3000 rounds, each list holds 12000 entries. The "/nowhere" pictures do not
    // exist, yet they still count as pictures, since the filter goes by the name's suffix.
    EXPECT_EQ(wekCommon::getScanFilePaths().size(), writers * kRounds);
    EXPECT_EQ(wekCommon::getScanJpgFiles().size(), writers * kRounds);
    EXPECT_EQ(wekCommon::getManualDevices().size(), writers * kRounds);
    wekCommon::clearScanFilePath();
    wekCommon::clearManualDevice();
}
