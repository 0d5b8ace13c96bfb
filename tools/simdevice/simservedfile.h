#ifndef KIVSIM_SIMSERVEDFILE_H
#define KIVSIM_SIMSERVEDFILE_H

#include <QByteArray>
#include <QString>
#include <QVector>

namespace kivsim {

// A file the device hands out for get-file: from disk (streamed in chunks,
// never loaded whole) or from memory. `name` is what the device reports as
// "FileName"; it may be anything, a hostile path included.
struct SimServedFile
{
    QString name;
    QString path;     // read from here when not empty
    QByteArray data;  // otherwise these bytes

    qint64 size() const;

    // The most one get-file frame carries (its length field is 32 bits).
    static constexpr qint64 kMaxBytes = 4095ll << 20;

    static SimServedFile fromData(const QString &name, const QByteArray &data);
    static SimServedFile fromPath(const QString &path, const QString &name = QString());
    // Regular files of a folder, sorted by name, at most `maxFiles`; a file
    // larger than kMaxBytes is left out.
    static QVector<SimServedFile> fromFolder(const QString &folder, int maxFiles = 1000);
};

} // namespace kivsim

#endif
