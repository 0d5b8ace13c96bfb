#ifndef RUNSTATS_H
#define RUNSTATS_H

// Repeated measurements taken fairly on a shared machine: contenders run
// interleaved, run by run, and each is reported as the median of its runs
// with the smallest and largest, never as its best run.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <functional>
#include <initializer_list>
#include <vector>

struct Spread
{
    double median = 0;
    double min = 0;
    double max = 0;
};

// The median, smallest and largest of the values (all 0 when there are none).
Spread spreadOf(QVector<double> values);

// The spread with every figure multiplied by factor (a change of unit).
Spread scaled(const Spread &spread, double factor);

// "median M (min A, max B)", each number printed with format.
QString spreadText(const Spread &spread, const char *format = "%.1f");

// The run-by-run quotients numerators[i] / denominators[i]: how two
// contenders compare within the same interleaved run.
QVector<double> runRatios(const QVector<double> &numerators, const QVector<double> &denominators);

// "median R (min A, max B) run by run; medians M": the run-by-run quotients
// of two contenders and the quotient of their medians, each with format.
QString ratioText(const QVector<double> &numerators, const QVector<double> &denominators,
                  const char *format = "%.2f");

// Appends one run's figures, as a child printed them, from figures[first] on,
// each to its own list, in order.
void addRunFigures(const QList<QByteArray> &figures, int first, std::initializer_list<QVector<double> *> lists);

// Whether a target holds, as every benchmark prints it: "met" or "MISSED".
const char *verdict(bool met);

// Runs every contender once per run, `runs` times, each run taking them in
// turn from a different first one, so that a busy spell of the machine falls
// on all of them alike. A contender records its own figures and returns
// false on failure, which ends the runs. Warm-up runs are the caller's.
bool runInterleaved(int runs, const std::vector<std::function<bool()>> &contenders);

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg
// gives them, with the number of processors: "load 1.20 0.80 0.51 on 8 cores".
QString machineLoad();

#endif // RUNSTATS_H
