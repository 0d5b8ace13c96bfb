#ifndef BENCHCHILD_H
#define BENCHCHILD_H

// Running parts of a benchmark as child processes, so that each measures its
// own memory and reads its own once-per-process switches.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStringList>

// Starts kiv-simdevice (beside this program) as a discovery responder with
// extraArgs added; its discovery port, or 0 when it did not start.
quint16 startDiscoveryResponder(QProcess &device, const QStringList &extraArgs);

// Runs this program again with args and the environment additions; the
// figures are the last line of its standard output, split at blanks (log
// lines may come before it). Empty when it failed or gave fieldCount other
// than the number of figures.
QList<QByteArray> runChildFigures(const QStringList &args, const QProcessEnvironment &additions, int fieldCount,
                                  int timeoutMs = 60000);

#endif // BENCHCHILD_H
