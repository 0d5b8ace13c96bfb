/*
 * Helpers for document tests that run an external program and keep its standard output, list or
 * read zip members through python3's zipfile, and read or write whole files. Both zip helpers go
 * through runTool, so any failure of python3 shows up as an empty listing or a null entry.
 */
#include "docTestUtil.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Prints one JSON object: "bad" is testzip's first member with a wrong CRC, or null, and "entries"
// has one object per member, giving the length of the extra field rather than its bytes.
const char kListScript[] = R"(
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    entries = [{"name": i.filename, "compress": i.compress_type, "date": list(i.date_time),
                "attr": i.external_attr, "extra": len(i.extra), "size": i.file_size}
               for i in z.infolist()]
    print(json.dumps({"bad": z.testzip(), "entries": entries}))
)";

// Writes the raw member bytes; a missing name raises, python3 exits non-zero and runTool returns
// null.
const char kReadScript[] = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    sys.stdout.buffer.write(z.read(sys.argv[2]))
)";

} // namespace

QStringList ZipListing::names() const
{
    QStringList list;
    for (const ZipEntryInfo &entry : entries)
        list << entry.name;
    return list;
}

QByteArray runTool(const QString &program, const QStringList &arguments, int *exitCode)
{
    QProcess process;
    process.start(program, arguments);
    // A start over 10 s or a run over 120 s kills the process and returns null without touching
    // exitCode.
    if (!process.waitForStarted(10000) || !process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        return QByteArray();
    }
    if (exitCode)
        *exitCode = process.exitCode();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray();
    QByteArray out = process.readAllStandardOutput();
    // Output that is empty but successful is returned as a non-null empty array, so callers can
    // tell it apart from failure.
    if (out.isNull())
        out = QByteArray("");
    return out;
}

ZipListing listZip(const QString &zipPath)
{
    ZipListing listing;
    const QByteArray out =
        runTool(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kListScript), zipPath});
    const QJsonObject root = QJsonDocument::fromJson(out).object();
    // Null or unparsable output gives an empty object, which leaves ok false and no entries.
    if (root.isEmpty())
        return listing;
    listing.ok = root.value(QStringLiteral("bad")).isNull();
    for (const QJsonValue &value : root.value(QStringLiteral("entries")).toArray()) {
        const QJsonObject object = value.toObject();
        ZipEntryInfo entry;
        entry.name = object.value(QStringLiteral("name")).toString();
        entry.compressType = object.value(QStringLiteral("compress")).toInt();
        for (const QJsonValue &part : object.value(QStringLiteral("date")).toArray())
            entry.dateTime << part.toInt();
        // Read through QVariant so that values beyond int range keep 64 bits.
        entry.externalAttr = object.value(QStringLiteral("attr")).toVariant().toLongLong();
        entry.extraLength = object.value(QStringLiteral("extra")).toInt();
        entry.size = object.value(QStringLiteral("size")).toVariant().toLongLong();
        listing.entries << entry;
    }
    return listing;
}

QByteArray readZipEntry(const QString &zipPath, const QString &name)
{
    return runTool(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kReadScript), zipPath, name});
}

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool writeFileBytes(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // True only if every byte was written; empty data counts as written once the file opens.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}
