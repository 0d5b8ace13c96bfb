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

// One discovery scenario: the simulated device answers every probe with
// "Quelmar.B1.a" from 127.0.0.2, and with a flood of distinct names when
// flood > 0; this program runs again with childArgs, its probes sent to the
// device. The child's figures, or empty on failure.
QList<QByteArray> runDiscoveryChild(int flood, const QStringList &childArgs, int fieldCount);

#endif // BENCHCHILD_H
