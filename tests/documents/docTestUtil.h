#ifndef DOCTESTUTIL_H
#define DOCTESTUTIL_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// What a zip archive holds, as python3's zipfile reads it.
struct ZipEntryInfo
{
    QString name;
    int compressType = -1;
    QVector<int> dateTime;
    qint64 externalAttr = -1;
    int extraLength = -1;
    qint64 size = -1;
};

struct ZipListing
{
    bool ok = false;          // the archive could be read and every CRC matched
    QVector<ZipEntryInfo> entries;
    QStringList names() const;
};

ZipListing listZip(const QString &zipPath);
QByteArray readZipEntry(const QString &zipPath, const QString &name);

// Runs a program with arguments; its standard output, or a null array when it
// could not run or failed.
QByteArray runTool(const QString &program, const QStringList &arguments, int *exitCode = nullptr);

QByteArray readFileBytes(const QString &path);
bool writeFileBytes(const QString &path, const QByteArray &data);

#endif // DOCTESTUTIL_H
