// formPortChoose: the test of a typed address (checks, then a ping on the
// global thread pool while the window keeps handling events).
#include "formPortChoose.h"
#include "ui_formPortChoose.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "searchDevice/deviceInfoText.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QThread>
#include <QtConcurrent>

namespace {
constexpr int kPingPollMs = 300;
// Matched against the whole text.
const QRegularExpression kIPv4Pattern(QRegularExpression::anchoredPattern(
    QStringLiteral("((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)")));
} // namespace

void formPortChoose::on_btnManualIp_clicked()
{
    bManualIpTest(true);
}

bool formPortChoose::bManualIpTest(bool showSuccessBox)
{
    if (!ui->cbUseManualIp->isChecked())
        return false;
    vecManualDevices.clear();
    disableUi();
    // Read part by part as decimal: "010" must not become 8.
    const QString address = deviceInfoText::typedIPv4(ui->leIp->text());

    const QHostAddress host(address);
    const QAbstractSocket::NetworkLayerProtocol protocol = host.protocol();
    if (protocol == QAbstractSocket::IPv4Protocol) {
        qDebug() << "IPv4 Address: " << address;
    } else if (protocol == QAbstractSocket::IPv6Protocol) {
        qDebug() << "IPv6 Address: " << address;
    } else {
        KIV_LOG_INFO("Invalid IP address");
        showWarnBox(portUiLanShow.strIpIllegal);
        enableUi();
        return false;
    }
    if (!kIPv4Pattern.match(address).hasMatch()) {
        KIV_LOG_INFO("invalid IP address number");
        showWarnBox(portUiLanShow.strIpIllegal);
        enableUi();
        return false;
    }

    startPing(address);
    waitForPing();
    const bool answered = futurePing.result();
    KIV_LOG_INFO("ip {} ping ret {}", address, answered);
    if (!answered) {
        showWarnBox(portUiLanShow.strNotConnected + portUiLanShow.strCheckPower + portUiLanShow.strCheckNetwork);
        enableUi();
        return false;
    }
    if (showSuccessBox)
        showWarnBox(portUiLanShow.strNetWork);
    vecManualDevices.append(deviceInfoText::manualRecord(address));
    enableUi();
    return true;
}

void formPortChoose::startPing(const QString &address)
{
    isPingFinished = false;
    futurePing = QtConcurrent::run(this, &formPortChoose::threadPingTest, address);
}

void formPortChoose::waitForPing()
{
    QElapsedTimer step;
    while (!isPingFinished) {
        KIV_LOG_INFO("sleep wait ping finish ............");
        step.start();
        wekCommon::kivSleepMs(kPingPollMs);
        // While the application quits, event loops return at once; keep the
        // poll's pace instead of spinning until the bounded ping ends.
        const qint64 spent = step.elapsed();
        if (spent < kPingPollMs / 2 && !isPingFinished)
            QThread::msleep(static_cast<unsigned long>(kPingPollMs - spent));
    }
    KIV_LOG_INFO("find finish break");
}

bool formPortChoose::threadPingTest(QString address)
{
    isPingFinished = false;
    const bool answered = wekCommon::isPingOk(address);
    KIV_LOG_INFO("ip {} ping {}", address, answered);
    isPingFinished = true;
    return answered;
}
