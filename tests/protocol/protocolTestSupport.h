/*
 * Test helpers for the protocol tests. waitUntil and pumpFor keep a nested event loop turning in
 * 20 ms slices, so queued signals and timers are delivered while a test waits. logCapture swaps in
 * an in-memory logger under the file logger's name. controllerRecorder turns protocolClient
 * signals into text entries in arrival order. The three access classes read and set fields of
 * protocolClient, threadGetScanStatus and threadGetScanFile, and call the controller's _start and
 * composeFailureMessage directly.
 */
#ifndef PROTOCOLTESTSUPPORT_H
#define PROTOCOLTESTSUPPORT_H

// Shared pieces of the controller tests: waits that keep events flowing, a
// log capture, a recorder of the controller's signals in order, and access
// to the fields the tests check.

#include "common/kivLog.h"
#include "protocol/protocolclient.h"
#include "protocol/threadGetScanFile.h"
#include "protocol/threadGetScanStatus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <spdlog/sinks/ringbuffer_sink.h>

#include "kivmfpprotocol.h"

// Runs the event loop until `done` holds or `timeoutMs` has passed.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    // The condition is checked before any slice, so a condition that already holds returns true at
    // once. The timeout is checked only between slices, so the call can run up to about 20 ms past
    // timeoutMs. For example, 8000 ms is roughly 400 slices.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        // The timer uses the loop as its context, so each fresh loop runs until its own timer
        // quits it.
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Runs the event loop for `ms` milliseconds.
inline void pumpFor(int ms)
{
    // The condition never holds, so this always runs the full time and the false result is
    // ignored.
    waitUntil([] { return false; }, ms);
}

// Stands in for the application's file logger while it lives, keeping the
// last records in memory.
class logCapture
{
public:
    // The ring buffer keeps only the last 4000 formatted records, so contains and count cannot see
    // anything older.
    logCapture() : sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4000))
    {
        // spdlog refuses to register a second logger under a name already in use, so the existing
        // one is dropped first.
        spdlog::drop(kivlog::kFileLoggerName);
        auto logger = std::make_shared<spdlog::logger>(kivlog::kFileLoggerName, sink);
        logger->set_level(spdlog::level::debug);
        // The "%v" pattern keeps only the message text, without time or level, so searches match
        // the message alone.
        logger->set_pattern("%v");
        spdlog::register_logger(logger);
    }
    // Afterwards no logger is registered under that name until something registers one again.
    ~logCapture() { spdlog::drop(kivlog::kFileLoggerName); }

    bool contains(const QString &text) const
    {
        for (const std::string &line : sink->last_formatted())
            if (QString::fromStdString(line).contains(text))
                return true;
        return false;
    }
    // This counts matching records, not occurrences, so a record holding the text twice counts
    // once.
    int count(const QString &text) const
    {
        int n = 0;
        for (const std::string &line : sink->last_formatted())
            if (QString::fromStdString(line).contains(text))
                ++n;
        return n;
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink;
};

// The controller's user-facing signals as text, in the order they came.
// Signals sent on other threads (the scan and cancel tasks) arrive queued on
// the recorder's thread, in the order they were sent.
class controllerRecorder
{
public:
    // Every lambda uses `context` as its receiver, so it runs on the thread that owns the
    // recorder. Because context is declared after events, it is destroyed first, which removes the
    // connections before the list they write to goes away.
    explicit controllerRecorder(protocolClient *controller)
    {
        QObject::connect(controller, &protocolClient::sendScanErrorCode, &context, [this](QString device, QString error) {
            events << QStringLiteral("error(%1,%2)").arg(device, error);
        });
        QObject::connect(controller, &protocolClient::sendDeviceType, &context, [this](QString model, int tray) {
            events << QStringLiteral("type(%1,%2)").arg(model).arg(tray);
        });
        QObject::connect(controller, &protocolClient::sendScanStatus, &context,
                         [this](KivMfpGetDeviceStateResult *kiv, bool restart) {
                             events << QStringLiteral("status(%1,%2)")
                                           .arg(kiv ? QStringLiteral("state") : QStringLiteral("null"))
                                           .arg(restart ? QStringLiteral("true") : QStringLiteral("false"));
                             // The recorder takes each state result it is sent and deletes it
                             // after formatting; a null result is recorded as "null".
                             delete kiv;
                         });
        QObject::connect(controller, &protocolClient::sigSendErrMsgShowUi, &context, [this](QString msg, int code) {
            events << QStringLiteral("message(%1,%2)").arg(msg).arg(code);
        });
    }

    // This matches by prefix, so count("error(") counts every error event whatever its arguments.
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &e : events)
            if (e.startsWith(prefix))
                ++n;
        return n;
    }

    QStringList events;

protected:
    // It is protected so that subclasses such as scanRecorder can connect further signals on the
    // same receiver.
    QObject context;
};

class protocolClientTestAccess
{
public:
    static int deviceType(protocolClient *c) { return c->deviceType; }
    static QString connectType(protocolClient *c) { return c->strConnectType; }
    static QString address(protocolClient *c) { return c->usbOrNetAddrInfo; }
    static QString usbName(protocolClient *c) { return c->usbName; }
    static QString deviceNameLocal(protocolClient *c) { return c->deviceNameLocal; }
    static QString modelName(protocolClient *c) { return c->strModelName; }
    static QString deviceInfo(protocolClient *c) { return c->strDevInfo; }
    static int port(protocolClient *c) { return c->devicePort; }
    static bool stopped(protocolClient *c) { return c->isStopThQuery; }
    static bool hasClient(protocolClient *c) { return c->pClient != nullptr; }
    // This gives false when no status thread has been created, as well as when one exists but has
    // stopped.
    static bool statusThreadRunning(protocolClient *c) { return c->pStatusThread && c->pStatusThread->isRunning(); }
    static const stProtocolLanguageShow &texts(protocolClient *c) { return c->stLanguageShow; }
    static QString scanMode(protocolClient *c) { return c->strScanMode; }
    static bool scanFinish(protocolClient *c) { return c->bScanFinish; }
    static bool cancelRun(protocolClient *c) { return c->bCancelRun; }
    static void setScanMode(protocolClient *c, const QString &mode) { c->strScanMode = mode; }
    static void setScanFinish(protocolClient *c, bool v) { c->bScanFinish = v; }
    static void setCancelRun(protocolClient *c, bool v) { c->bCancelRun = v; }
    // Scan task and exchange.
    static KivMfpScanStartParam *request(protocolClient *c) { return c->pScanStartParam; }
    static void setCancelAsked(protocolClient *c, bool v) { c->bCancelAsked = v; }
    // This runs the exchange on the calling thread, not on the pool.
    static bool runExchange(protocolClient *c) { return c->_start(); }
    static QString taskId(protocolClient *c) { return c->scanTaskID; }
    static QString continueFileName(protocolClient *c) { return c->strContinueFileName; }
    static bool continueScanning(protocolClient *c) { return c->bContinueScanning; }
    static bool pdfToJpg(protocolClient *c) { return c->bPdfToJpg; }
    static bool usbExiting(protocolClient *c) { return c->bUsbExit; }
    static bool scanEndRun(protocolClient *c) { return c->bScanEndRun; }
    static void setUsbEndBound(protocolClient *c, int ms) { c->usbEndBoundMs = ms; }
    static void setStrShow(protocolClient *c, const QString &tag) { c->strShow = tag; }
    static QString failureMessage(protocolClient *c, KivMfpGetFileResult &reply)
    {
        // The first argument is passed as nullptr, so the message is built from the reply alone.
        return c->composeFailureMessage(nullptr, reply);
    }
};

class threadGetScanStatusTestAccess
{
public:
    static int deviceType(threadGetScanStatus *w) { return w->iDeviceType; }
    static QString connectType(threadGetScanStatus *w) { return w->strConnectType; }
    static QString ip(threadGetScanStatus *w) { return w->strIp; }
    static QString usbName(threadGetScanStatus *w) { return w->strUsbName; }
    // This is true while either the network client or the USB client exists.
    static bool hasClients(threadGetScanStatus *w) { return w->netClient || w->usbClient; }
};

class threadGetScanFileTestAccess
{
public:
    static KivMfpScanStartParam *request(threadGetScanFile *w) { return w->pScanStartParam; }
};

#endif // PROTOCOLTESTSUPPORT_H
