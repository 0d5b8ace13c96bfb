// KivScanner run as a process with a black-and-white JPEG choice stored: the
// panel's first initialisation turns it into PDF without a message.
#include "programSandbox.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

// The program is run as a whole process in a sandbox folder, so the stored choice passes through
// the real start-up rather than through a panel built by a fixture.
TEST(SettingInProgram, StoredBlackAndWhiteJpegBecomesPdfSilently)
{
    ProgramSandbox box(QStringLiteral("bwjpg"));
    ASSERT_TRUE(box.isValid());
    box.writeConfig({{"Log", "LogManage", "Yes"}, {"Language", "UiShow", "english"},
                     {"Devices", "deviceType", "AUTOFIND"}});
    const QString scanSet = box.dir() + QStringLiteral("/kivScanSetDefault.ini");
    {
        QFile file(scanSet);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Monochrome with jpeg is the stored pair that the first initialisation must turn into
        // pdf.
        file.write("[kivScanSet]\nColorMode=monochrome\nFileFormat=jpeg\nResolution=300\n");
    }
    const ProgramRun run = box.run("yes", 500, 60000);
    // The process must have finished before its exit code and output mean anything, so this is
    // checked first.
    ASSERT_TRUE(run.finished) << run.err.toStdString();
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("main ui init finish"))) << run.out.toStdString();

    // Read back after the process has ended, so the file holds what the program wrote during its
    // run.
    QSettings settings(scanSet, QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("kivScanSet/FileFormat")).toString(), QStringLiteral("pdf"));
    EXPECT_EQ(settings.value(QStringLiteral("kivScanSet/ColorMode")).toString(), QStringLiteral("monochrome"));
    // The change must be silent in both the English and the Chinese wording.
    for (const QString &text : {QStringLiteral("black and white"), QStringLiteral("黑白")})
        EXPECT_FALSE(run.err.contains(text)) << run.err.toStdString();
}
