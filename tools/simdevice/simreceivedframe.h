#ifndef KIVSIM_SIMRECEIVEDFRAME_H
#define KIVSIM_SIMRECEIVEDFRAME_H

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QtGlobal>

namespace kivsim {

// One frame as the simulated device received it; the log keeps these so that
// tests can assert on what the library sent.
struct SimReceivedFrame
{
    quint64 sequence = 0;       // order of arrival over all connections
    int connectionId = 0;       // 1 for the first accepted connection, and so on
    quint16 type = 0;           // wire type as received
    quint16 encoding = 0;       // encoding field as received
    QByteArray json;            // JSON text, decoded for encoding 1
    qint64 noiseBytesBefore = 0;// bytes skipped while looking for the magic
    qint64 fileSize = 0;        // file bytes carried behind the JSON
    QByteArray fileSha256;      // hex digest of the file bytes (empty when none)
    QByteArray fileBytes;       // the file bytes themselves when small enough
    bool fileBytesKept = true;  // false when the file was too large to keep
    QString error;              // empty for a well-formed frame

    bool isValid() const { return error.isEmpty(); }
    QJsonObject jsonObject() const;
    QString jsonString(const QString &key) const;
};

} // namespace kivsim

#endif
