#ifndef SINGLEAPPLICATION_H
#define SINGLEAPPLICATION_H

#include <QApplication>
#include <QString>

class QLocalServer;
class QWidget;

// The program's application object, guarding against a second instance of
// the same user. Each instance listens on a local socket named after the
// executable's file name and the user id; a start that reaches that socket
// learns the running instance's process id from the socket's peer
// credentials, so that a takeover signals exactly that process.
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    SingleApplication(int &argc, char **argv);
    ~SingleApplication() override;

    bool isRunning();
    // Ends the running instance found by the probe, when it is a process of
    // this user running the program `name`. Returns whether it was signalled.
    bool KillProcess(QString name);

    // Local socket name for an executable file name: "<name>-<uid>".
    static QString serverNameFor(const QString &exeFileName);

    // Stops answering later starts and removes the socket file, for a
    // process that ends without this object's destruction.
    void stopListening();

private slots:
    void _newLocalConnection();

private:
    void _initLocalConnection();
    void _newLocalServer();
    void _activateWindow();

    QWidget *w = nullptr;
    bool _isRunning = false;
    QLocalServer *_localServer = nullptr;
    QString _serverName;
    // The running instance as the probe found it.
    qint64 runningPid = -1;
    int runningPidFd = -1;
};

#endif // SINGLEAPPLICATION_H
