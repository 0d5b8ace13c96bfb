/*
 * Runs a local TCP push server for the push-scan tests, with no window around it. SetUp makes a
 * temporary output folder and ties the server's newConnection signal to onNewConnection. A test
 * calls listen(), then push() with a plan from plan(). onNewConnection builds a pushScanRecvFile
 * for each accepted socket and records its signals in overs, notStored, foldersNotMade and ended.
 * device, limits, receiverDir and startLater are read when a connection is accepted, so a test
 * must set them before it pushes.
 */
#include "pushhostfixture.h"

#include "eventwait.h"

#include "pushScan/pushScanRecvFile.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>

using namespace kivsim;

void PushHostFixture::SetUp()
{
    // ASSERT_TRUE in a void SetUp returns early on failure, so the test body never runs against a
    // missing folder.
    ASSERT_TRUE(tmp.isValid());
    outDir = tmp.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(outDir));
    // Connected here, before any listen(), so that the first connection already reaches
    // onNewConnection.
    connect(&server, &QTcpServer::newConnection, this, &PushHostFixture::onNewConnection);
}

void PushHostFixture::TearDown()
{
    server.close();
    // A receiver that has ended was handed to deleteLater, and its QPointer is then null; deleting
    // null does nothing, so only receivers still alive are freed here.
    for (const QPointer<pushScanRecvFile> &r : receivers)
        delete r.data();
}

bool PushHostFixture::listen(const QHostAddress &address)
{
    // Port 0 lets the system pick a free port, which port() reads back afterwards.
    return server.listen(address, 0);
}

SimPushPlan PushHostFixture::plan(const QString &name, const QByteArray &data) const
{
    SimPushPlan p;
    p.port = port();
    p.json = SimPushPlan::fileNameJson(name);
    p.data = data;
    return p;
}

bool PushHostFixture::push(const SimPushPlan &p, int timeoutMs)
{
    // Only a receiver ending after this call counts: if two have ended already, the wait is for
    // the count to reach three.
    const int endedBefore = ended;
    SimPushClient client;
    if (!client.start(p))
        return false;
    const bool done = waitUntil([&] { return client.isFinished() && ended > endedBefore; }, timeoutMs);
    // On a timeout with the client still running, lastPush becomes a default result, so no earlier
    // push's result is left in it.
    lastPush = client.isFinished() ? client.result() : SimPushResult();
    return done;
}

QStringList PushHostFixture::outFiles() const
{
    return QDir(outDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList PushHostFixture::pageFiles() const
{
    return QDir(outDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray PushHostFixture::outFile(const QString &name) const
{
    QFile f(outPath(name));
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString PushHostFixture::outPath(const QString &name) const
{
    return QDir(outDir).filePath(name);
}

void PushHostFixture::onNewConnection()
{
    // A single newConnection signal may cover several pending sockets, so the loop takes all of
    // them.
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        // With receiverDir left empty, the receiver gets outDir with a trailing slash.
        auto *r = new pushScanRecvFile(receiverDir.isEmpty() ? outDir + QLatin1Char('/') : receiverDir, socket);
        r->setDeviceAddress(device);
        r->setLimits(limits);
        connect(r, &pushScanRecvFile::over, this, [this](const QString &path) { overs.append(path); });
        connect(r, &pushScanRecvFile::sigNotStored, this, [this](const QString &name, const QString &reason) {
            notStored.append(name + QLatin1Char('|') + reason);
        });
        connect(r, &pushScanRecvFile::sigFolderNotMade, this,
                [this](const QString &name, const QString &folder, const QString &reason) {
                    foldersNotMade.append(name + QLatin1Char('|') + folder + QLatin1Char('|') + reason);
                });
        // deleteLater rather than delete, since the receiver is still emitting this signal.
        connect(r, &pushScanRecvFile::sigRecvEnded, this, [this](pushScanRecvFile *done) {
            ++ended;
            done->deleteLater();
        });
        receivers.append(r);
        // With startLater set, the test calls start() itself on the entries in receivers.
        if (!startLater)
            r->start();
    }
}
