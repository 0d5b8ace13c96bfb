#ifndef ACCEPTORRIG_H
#define ACCEPTORRIG_H

// The push acceptor on a server of its own, as the program and kiv-pushhost
// listen, for the acceptor tests.
#include "bytePattern.h"
#include "eventwait.h"
#include "simpushclient.h"

#include "pushScan/pushScanAcceptor.h"
#include "pushScan/pushScanHost.h"
#include "pushScan/pushScanLimits.h"
#include "pushScan/pushScanOutputFile.h"
#include "pushScan/pushScanRecvFile.h"

#include <QDir>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The hidden temporary files of pushes under way in `dir`.
inline QStringList pushTemporaries(const QString &dir)
{
    return QDir(dir).entryList({pushScanOutputFile::kTemporaryPrefix + QLatin1Char('*')},
                               QDir::Files | QDir::Hidden | QDir::System);
}

// A push server with its acceptor for the device at 127.0.0.1, writing into
// a folder of its own.
struct AcceptorRig
{
    explicit AcceptorRig(const pushScanLimits &limits = pushScanLimits())
    {
        // As the program listens: with a listen queue long enough for a flood.
        pushScanHost::listenOn(server, QHostAddress(QHostAddress::LocalHost), 0);
        acceptor = new pushScanAcceptor(
            &server, &server, QHostAddress(QStringLiteral("127.0.0.1")), [this] { return out.path() + QLatin1Char('/'); },
            [this](pushScanRecvFile *r) {
                QObject::connect(r, &pushScanRecvFile::over, [this](const QString &path) { overs << path; });
            });
        acceptor->setLimits(limits);
        QObject::connect(acceptor, &pushScanAcceptor::sigForeignPeerRefused,
                         [this](const QString &peer) { refused << peer; });
    }

    // Receivers outlive the server by design; the rig lets each one see its
    // connection end and go, so none is left when the test ends.
    ~AcceptorRig()
    {
        for (auto &socket : sockets)
            socket->abort();
        waitUntil([this] { return acceptor->liveReceivers() == 0; }, 10000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens a connection from `source` that sends nothing.
    QTcpSocket *open(const QString &source = QStringLiteral("127.0.0.1"))
    {
        auto *socket = new QTcpSocket;
        sockets.emplace_back(socket);
        socket->bind(QHostAddress(source), 0);
        socket->connectToHost(QHostAddress(QHostAddress::LocalHost), server.serverPort());
        return socket;
    }

    int connectedSockets() const
    {
        int n = 0;
        for (const auto &s : sockets)
            n += s->state() == QAbstractSocket::ConnectedState;
        return n;
    }

    kivsim::SimPushPlan plan(const QString &name, const QByteArray &data) const
    {
        kivsim::SimPushPlan p;
        p.port = server.serverPort();
        p.json = kivsim::SimPushPlan::fileNameJson(name);
        p.data = data;
        return p;
    }

    QString outPath(const QString &name) const { return QDir(out.path()).filePath(name); }

    // Transfers that send their header and 100 file bytes, then nothing
    // until they close after `holdMs`; returns once each has a receiver.
    void stall(int count, int holdMs)
    {
        for (int i = 0; i < count; ++i) {
            kivsim::SimPushPlan p = plan(QStringLiteral("stalled.jpg"), pattern(5000));
            p.stopAfterBytes = 100;
            p.holdOpenMs = holdMs;
            stalled.push_back(std::make_unique<kivsim::SimPushClient>());
            ASSERT_TRUE(stalled.back()->start(p));
        }
        const int live = acceptor->liveReceivers() + count;
        ASSERT_TRUE(waitUntil([&] { return acceptor->liveReceivers() == live; }, 10000));
    }

    // Pushes of `bytes` at 10000 bytes/s (40000: four seconds), named
    // "steady<n>.jpg"; returns once each has a receiver.
    void steady(int count, int bytes = 40000)
    {
        const int live = acceptor->liveReceivers() + count;
        for (int i = 0; i < count; ++i) {
            kivsim::SimPushPlan p = plan(QStringLiteral("steady%1.jpg").arg(i), pattern(bytes, i));
            p.pieces = {1000};
            p.pieceDelayMs = 100;
            steadyPushes.push_back(std::make_unique<kivsim::SimPushClient>());
            ASSERT_TRUE(steadyPushes.back()->start(p));
        }
        ASSERT_TRUE(waitUntil([&] { return acceptor->liveReceivers() == live; }, 10000));
    }

    QTemporaryDir out;
    QTcpServer server;
    pushScanAcceptor *acceptor = nullptr;
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    QStringList overs;
    QStringList refused;
    std::vector<std::unique_ptr<kivsim::SimPushClient>> stalled;
    std::vector<std::unique_ptr<kivsim::SimPushClient>> steadyPushes;
};

// Places for the receivers in these tests, fewer than the program has.
inline constexpr int kPlaces = 16;

// Short deadlines, so that giving way shows quickly: only giving way and a
// window without enough bytes end a receiver here.
inline pushScanLimits quickLimits()
{
    pushScanLimits limits;
    limits.maxReceivers = kPlaces;
    limits.headDeadlineMs = 60000;
    limits.rateWindowMs = 800;
    limits.minWindowBytes = 100000;
    limits.yieldAfterMs = 300;
    return limits;
}

// `places` receivers that no window ends for slowness, and a pace of 2000
// bytes/s, against which the steady pushes are fast; a complete push that
// waits may take a place after 300 ms.
inline pushScanLimits paceLimits(int places)
{
    pushScanLimits limits = quickLimits();
    limits.maxReceivers = places;
    limits.rateWindowMs = 60000;
    limits.minWindowBytes = 1;
    limits.paceBytesPerSecond = 2000;
    limits.displaceAfterMs = 300;
    return limits;
}

#endif
