#ifndef OFDJOBPROGRAM_H
#define OFDJOBPROGRAM_H

// KivScanner (shipped configuration, JPEG output) scanning 16 pages from the
// simulated device and then packing them as OFD, for the test and the
// benchmark of a signal during the job.
#include "shippedProgram.h"

#include "../support/noisePicture.h"

#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <memory>

namespace ofdJob {

// Pages of the scan: A4 at 150 dpi, colour noise that compresses little, so
// that the job takes a while.
constexpr int kPages = 16;
// The scan's button, then the OFD button once the 16 pages are listed.
constexpr int kScanPressMs = 200;
// Start-up up to the job: generous, sanitizer builds start slowly.
constexpr int kStartUpMs = 90000;

inline QByteArray noisePageJpeg()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    noisePicture(QSize(1240, 1754), 11).save(&buffer, "JPEG", 90);
    return bytes;
}

// Starts the program with the scan script and both clicks.
inline std::unique_ptr<QProcess> start(ShippedProgram &program)
{
    if (!program.ready
        || !program.setLine("kivScanSetDefault.ini", QStringLiteral("FileFormat=pdf"), QStringLiteral("FileFormat=jpeg")))
        return nullptr;
    kivsim::SimScanScript script;
    script.steps = {kivsim::SimTaskStep::of("QUEUED"), kivsim::SimTaskStep::of("STARTED"),
                    kivsim::SimTaskStep::of("SCANNED", kPages), kivsim::SimTaskStep::of("FINISHED", kPages)};
    const QByteArray page = noisePageJpeg();
    for (int i = 1; i <= kPages; ++i)
        script.files << kivsim::SimServedFile::fromData(QStringLiteral("scan_%1.jpg").arg(i, 4, 10, QLatin1Char('0')),
                                                       page);
    program.device.setScanScript(script);
    QStringList switches = program.deviceSwitches();
    switches << QStringLiteral("KIV_TEST_CLICK=btnScan@%1,btnOfd@pages:%2").arg(kScanPressMs).arg(kPages);
    return program.box.start("yes", -1, {}, switches);
}

// Reads the program's output into `out` until the OFD job has started (the
// button's handler has listed the scan's 16 files); false when it did not.
inline bool waitForJob(QProcess &process, QByteArray &out)
{
    QElapsedTimer clock;
    clock.start();
    while (out.count("ofd src file is") < kPages && !out.contains("file not exist")
           && process.state() == QProcess::Running && clock.elapsed() < kStartUpMs) {
        process.waitForReadyRead(10);
        out += process.readAllStandardOutput() + process.readAllStandardError();
    }
    return out.count("ofd src file is") == kPages;
}

// The files in `dir` and its subfolders whose names match `patterns`.
inline QStringList filesLike(const QString &dir, const QStringList &patterns)
{
    QStringList found;
    QDirIterator it(dir, patterns, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// What a job cut short could leave: its work folder, its unfinished zip.
inline QStringList leftovers(const QString &dir)
{
    return filesLike(dir, {QStringLiteral(".ofd_work_*"), QStringLiteral("*.ofd.tmp*")});
}

} // namespace ofdJob

#endif // OFDJOBPROGRAM_H
