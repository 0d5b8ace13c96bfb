#ifndef PUSHWINDOWFIXTURE_H
#define PUSHWINDOWFIXTURE_H

// A main window for a network device at 127.0.0.1 whose heartbeat server is
// the simulated device's; pushed files go to a folder of the test's own.
#include "bytePattern.h"
#include "mainwindowFixture.h"
#include "simheartserver.h"
#include "simpushclient.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class PushWindowFixture : public ::testing::Test
{
protected:
    static const QString kDevice;

    void SetUp() override;
    void TearDown() override;

    // The window for this device, with [PushScan] OpenPushScan as given;
    // without its start-up timer unless asked to keep it.
    void makeWindow(const QString &deviceInfo = kDevice, const QString &openPushScan = QString(),
                    bool keepStartTimer = false);
    // Push scan off as the window's close does it (no message), and the
    // heartbeat thread gone.
    void stopQuietly();

    // A push of {"FileName": name} and data to the window's push port.
    kivsim::SimPushPlan plan(const QString &name, const QByteArray &data) const;
    // Runs the event loop until every push has ended and no receiver is left.
    bool runPushes(std::initializer_list<kivsim::SimPushClient *> clients, int timeoutMs = 15000);

    QStringList outFiles() const;
    QByteArray outFile(const QString &name) const;
    // Paths the result window lists.
    QStringList listed() const;
    // [PushScan] OpenPushScan as the configuration file now holds it.
    QString storedOpenPushScan() const;
    // Message boxes with the lost-heartbeat warning.
    int pushScanWarnings() const;

    // Appended to the window's configuration file.
    QString extraConfig;

    kivsim::SimHeartServer heart;
    QTemporaryDir out;
    WindowMaker maker;
    std::unique_ptr<BoxAnswerer> boxes;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<QSignalSpy> panelSwitch; // sigSetUiPushScan
};

#endif // PUSHWINDOWFIXTURE_H
