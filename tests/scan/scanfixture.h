#ifndef SCANFIXTURE_H
#define SCANFIXTURE_H

// A connected client, a simulated device and an output folder inside a
// private parent folder (so anything written outside the output shows), and
// a working folder of the test's own (so anything written by a relative path
// shows too, and stays out of the next test).
#include "../support/workingFolder.h"
#include "kivmfpclinet.h"
#include "simdevice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Reaches into the client for the limits a test cannot wait out.
class KivMfpClinetTestAccess
{
public:
    static void setMaxQueryPolls(KivMfpClinet &c, int polls) { c.maxQueryPolls = polls; }
};

class ScanFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(working.isValid());
        ASSERT_TRUE(device.start());
        ASSERT_TRUE(parent.isValid());
        outDir = parent.filePath("out");
        ASSERT_TRUE(QDir().mkpath(outDir));
        client = connect();
        ASSERT_NE(client, nullptr);
    }
    std::unique_ptr<KivMfpClinet> connect(int encoding = 0)
    {
        QString usb, ip = "127.0.0.1";
        auto c = std::make_unique<KivMfpClinet>(usb, ip, device.port(), encoding, 0);
        return c->ConnectDevice() ? std::move(c) : nullptr;
    }
    KivMfpScanStartParam param(const QString &pattern, const QString &format = "jpg", bool continuous = false)
    {
        KivMfpScanStartParam p(QStringLiteral("{}"));
        p.FileName = pattern;
        p.FileFormat = format;
        p.NextScanDialog = continuous;
        return p;
    }
    QStringList outEntries() const
    {
        return QDir(outDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QByteArray pageBytes(int page, int size)
    {
        QByteArray b(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            b[i] = char((i * 31 + page * 7) & 0xff);
        return b;
    }
    // A file already in the output folder before a scan.
    void writeOut(const QString &name, const QByteArray &bytes) const
    {
        QFile f(QDir(outDir).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static kivsim::SimScanScript script(const QVector<kivsim::SimTaskStep> &steps, int pages)
    {
        kivsim::SimScanScript s;
        s.taskId = "task-1";
        s.steps = steps;
        for (int i = 1; i <= pages; ++i)
            s.files.append(kivsim::SimServedFile::fromData(QString("scan_%1.jpg").arg(i, 4, 10, QLatin1Char('0')),
                                                           pageBytes(i, 1000 + i * 517)));
        return s;
    }

    ScopedWorkingFolder working;
    kivsim::SimDevice device;
    QTemporaryDir parent;
    QString outDir;
    std::unique_ptr<KivMfpClinet> client;
};

#endif // SCANFIXTURE_H
