/*
 * Writes the page files of a scan job and starts children that announce a port. Each page is
 * written in 1 MiB pieces, and the block is refilled with random words before every piece.
 */
#include "benchScanJob.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

bool writeScanJobPages(const QString &folder, int pages, qint64 bytesPerPage)
{
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int p = 1; p <= pages; ++p) {
        QFile f(QDir(folder).filePath(QString("scan_%1.jpg").arg(p, 4, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // For a 2.5 MiB page this writes 1 MiB, 1 MiB, then half of a fresh block.
        for (qint64 left = bytesPerPage; left > 0; left -= block.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
            f.write(block.constData(), qMin<qint64>(left, block.size()));
        }
    }
    return true;
}

quint16 startChildWithPort(QProcess &child, const QString &program, const QStringList &arguments)
{
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, arguments);
    if (!child.waitForStarted(10000))
        return 0;
    // Only the first line counts; the wait lasts about 10 s at most.
    for (int tries = 0; tries < 100 && !child.canReadLine(); ++tries)
        child.waitForReadyRead(100);
    const QByteArray line = child.readLine().trimmed();
    return line.startsWith("PORT ") ? quint16(line.mid(5).toUInt()) : 0;
}
