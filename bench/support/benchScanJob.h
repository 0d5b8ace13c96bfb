#ifndef BENCHSCANJOB_H
#define BENCHSCANJOB_H

#include <QString>
#include <QStringList>

class QProcess;

// Pieces of the scan benchmarks: the served pages of a job and the child
// processes that announce their port.

// Writes `pages` files "scan_0001.jpg", ... of `bytesPerPage` random bytes
// into `folder`; false when one cannot be written.
bool writeScanJobPages(const QString &folder, int pages, qint64 bytesPerPage);

// Starts `program` and reads its first line, "PORT <n>"; the port, or 0 when
// the child did not start or said nothing of the kind.
quint16 startChildWithPort(QProcess &child, const QString &program, const QStringList &arguments);

#endif // BENCHSCANJOB_H
