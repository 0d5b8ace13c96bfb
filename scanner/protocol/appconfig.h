#ifndef APPCONFIG_H
#define APPCONFIG_H

#include <QString>
#include <QStringList>

class QSettings;

// Short-lived access to one ini file (UTF-8): open, enter a group, read or
// write keys, leave the group; destruction writes pending changes.
class AppConfig
{
public:
    AppConfig();
    explicit AppConfig(QString path);
    ~AppConfig();

    AppConfig(const AppConfig &) = delete;
    AppConfig &operator=(const AppConfig &) = delete;

    // mustExist: fail when there is no file; removeFirst: start a new file.
    bool iniConfInit(bool mustExist, bool removeFirst);

    void beginGroup(const QString &group);
    void endGroup();

    QString ReadConfig(const QString &key, const QString &def);
    // The default when the key is absent; 0 when the stored text is no integer.
    int ReadConfig(const QString &key, const int &def);

    void WriteConfig(const QString &key, const QString &value);
    // Stored as decimal text.
    void WriteConfig(const QString &key, const int &value);

    QStringList allKeys();

    // Writes pending changes now; false when the file could not be written
    // (or, for an object never opened, there is no file).
    bool sync();

private:
    QString iniPath;
    QSettings *settings = nullptr;
};

#endif // APPCONFIG_H
