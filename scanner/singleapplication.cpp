#include "singleapplication.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
constexpr int kProbeConnectMs = 500;
// A probing start is dropped after this long; the UI thread never waits for it.
constexpr int kProbeHoldMs = 1000;

// Real user id of a process, from /proc; -1 when it cannot be read.
qint64 processUid(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("Uid:")) {
            const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
            bool ok = false;
            const qint64 uid = fields.value(0).toLongLong(&ok);
            return ok ? uid : -1;
        }
    }
    return -1;
}

// File name of the program a process runs (without a " (deleted)" mark).
QString processExeName(qint64 pid)
{
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return QFileInfo(target).fileName();
}

int openPidFd(qint64 pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

bool signalPidFd(int pidFd, int sig)
{
#ifdef SYS_pidfd_send_signal
    return syscall(SYS_pidfd_send_signal, pidFd, sig, nullptr, 0) == 0;
#else
    Q_UNUSED(pidFd);
    Q_UNUSED(sig);
    return false;
#endif
}
} // namespace

SingleApplication::SingleApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    _serverName = serverNameFor(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    _initLocalConnection();
}

SingleApplication::~SingleApplication()
{
    if (runningPidFd >= 0)
        ::close(runningPidFd);
    _serverName.clear();
}

void SingleApplication::stopListening()
{
    if (_localServer)
        _localServer->close();
}

QString SingleApplication::serverNameFor(const QString &exeFileName)
{
    return QStringLiteral("%1-%2").arg(exeFileName).arg(static_cast<qulonglong>(::getuid()));
}

bool SingleApplication::isRunning()
{
    return _isRunning;
}

bool SingleApplication::KillProcess(QString name)
{
    qDebug() << "do kill " << name;
    if (!_isRunning || runningPid <= 0 || runningPid == QCoreApplication::applicationPid())
        return false;
    // Checked again right before signalling: only a process of this user that
    // runs this program is ended.
    if (processUid(runningPid) != static_cast<qint64>(::getuid())
        || processExeName(runningPid) != name) {
        qWarning() << "running instance" << runningPid << "is not" << name << "of this user";
        return false;
    }
    if (runningPidFd >= 0)
        return signalPidFd(runningPidFd, SIGKILL);
    return ::kill(static_cast<pid_t>(runningPid), SIGKILL) == 0;
}

void SingleApplication::_initLocalConnection()
{
    _isRunning = false;

    QLocalSocket socket;
    socket.connectToServer(_serverName, QIODevice::ReadWrite);
    if (!socket.waitForConnected(kProbeConnectMs)) {
        _newLocalServer();
        return;
    }

    struct ucred peer {};
    socklen_t length = sizeof(peer);
    const int fd = static_cast<int>(socket.socketDescriptor());
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0
        || peer.uid != ::getuid() || peer.pid <= 0) {
        // Not an instance of this user: never treated as ours.
        qWarning() << "local socket" << _serverName << "belongs to another user";
        socket.abort();
        _newLocalServer();
        return;
    }

    fprintf(stderr, "%s already running.\n", _serverName.toLocal8Bit().constData());
    runningPid = peer.pid;
    // Held from now on, so that a later takeover cannot hit a reused id.
    runningPidFd = openPidFd(runningPid);
    _isRunning = true;
    socket.abort();
}

void SingleApplication::_newLocalServer()
{
    _localServer = new QLocalServer(this);
    connect(_localServer, &QLocalServer::newConnection, this,
            &SingleApplication::_newLocalConnection);
    if (!_localServer->listen(_serverName)
        && _localServer->serverError() == QAbstractSocket::AddressInUseError) {
        // A socket file left by an instance that did not end cleanly.
        QLocalServer::removeServer(_serverName);
        _localServer->listen(_serverName);
    }
}

void SingleApplication::_newLocalConnection()
{
    qDebug() << "_newLocalConnection";
    while (QLocalSocket *socket = _localServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kProbeHoldMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
    }
}

void SingleApplication::_activateWindow()
{
    if (!w)
        return;
    w->show();
    w->raise();
    w->activateWindow();
}
