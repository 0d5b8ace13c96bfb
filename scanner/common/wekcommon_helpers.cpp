// wekCommon: version, host name, random numbers and password rules.
#include "wekcommon.h"

#include "kivLog.h"

#include <QDebug>
#include <QHostInfo>
#include <QRandomGenerator>
#include <QRegExp>
#include <algorithm>

namespace {
// The random number becomes a TCP listen port: never a privileged or
// out-of-range one.
constexpr int kFirstUsablePort = 1024;
constexpr int kPortEnd = 65536; // one past the last port
} // namespace

int wekCommon::getSystemBits()
{
    return 32;
}

QString wekCommon::getExeVersion()
{
    return strVersion;
}

QString wekCommon::getHostName()
{
    return QHostInfo::localHostName();
}

int wekCommon::getRandom(int a, int b)
{
    const int low = std::max(a, kFirstUsablePort);
    const int end = std::min(b, kPortEnd);
    // An empty range (b not greater than a, or outside the ports) gives its start.
    const int value = end > low ? QRandomGenerator::global()->bounded(low, end) : low;
    qDebug() << value;
    return value;
}

bool wekCommon::isMatchRegPwd(const QString &pwd)
{
    const QRegExp rule(QStringLiteral("[a-zA-Z0-9]{0,32}$"));
    return rule.exactMatch(pwd);
}

bool wekCommon::isMatchNewRegPwd(const QString &pwd)
{
    KIV_LOG_INFO("初始密码规则为长度8-16 数字+大小写字母");
    const QRegExp rule(QStringLiteral(
        "^(?![0-9]+$)(?![a-zA-Z]+$)(?![0-9a-z]+$)(?![0-9A-Z]+$)[0-9a-zA-Z]{8,16}$"));
    return rule.exactMatch(pwd);
}
