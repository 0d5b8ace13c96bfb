#ifndef PUSHSCAN_PUSHHOSTFIXTURE_H
#define PUSHSCAN_PUSHHOSTFIXTURE_H

#include "bytePattern.h"
#include "simpushclient.h"

#include "pushScan/pushScanLimits.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class pushScanRecvFile;

// A push server as the main window keeps one, minus the window: one receiver
// per connection, each deleted once it has ended. It leaves the peer check
// to the receivers, so tests see theirs. The device is 127.0.0.1 unless a
// test sets `device`.
class PushHostFixture : public QObject, public ::testing::Test
{
    Q_OBJECT
protected:
    void SetUp() override;
    void TearDown() override;

    // Listens on `address` (port from the system); false when it cannot.
    bool listen(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost));
    quint16 port() const { return server.serverPort(); }

    // A plan for {"FileName": name} and these bytes, to this server.
    kivsim::SimPushPlan plan(const QString &name, const QByteArray &data) const;
    // Pushes and runs the event loop until the push and its receiver have
    // ended (false when that takes longer than the time given).
    bool push(const kivsim::SimPushPlan &plan, int timeoutMs = 10000);
    kivsim::SimPushResult lastPush;   // how the last push() went, from the device's side

    QStringList outFiles() const;     // names in the output folder, hidden ones too
    QStringList pageFiles() const;    // names in the output folder a user sees
    QByteArray outFile(const QString &name) const;
    QString outPath(const QString &name) const;

    QTemporaryDir tmp;
    QString outDir;                   // tmp/out
    QTcpServer server;
    QStringList overs;                // paths reported by `over`, in order
    QStringList notStored;            // "name|reason" reported by sigNotStored
    QStringList foldersNotMade;       // "name|folder|reason" reported by sigFolderNotMade
    QHostAddress device = QHostAddress(QStringLiteral("127.0.0.1"));
    int ended = 0;                    // receivers that reported their end
    QVector<QPointer<pushScanRecvFile>> receivers;
    pushScanLimits limits;            // the receivers' deadlines
    QString receiverDir;              // empty: outDir + "/"
    bool startLater = false;          // receivers wait for the test to start them

private:
    void onNewConnection();
};

#endif
