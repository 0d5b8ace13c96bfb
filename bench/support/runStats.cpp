/*
 * Turns the figures of repeated runs into median-and-range summaries and text. Child output is
 * parsed into one list per figure, and each list is reduced by sorting a copy. Two contenders are
 * also compared run by run as quotients, and runs are ordered by rotating which contender goes
 * first.
 */
#include "runStats.h"

#include <QFile>
#include <QThread>
#include <algorithm>

Spread spreadOf(QVector<double> values)
{
    Spread spread;
    if (values.isEmpty())
        return spread;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    // Even counts average the two middle values: 3, 5, 8, 10 gives 6.5; odd counts take the middle
    // one: 3, 5, 8 gives 5.
    spread.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    spread.min = values.first();
    spread.max = values.last();
    return spread;
}

Spread scaled(const Spread &spread, double factor)
{
    return Spread{spread.median * factor, spread.min * factor, spread.max * factor};
}

QString spreadText(const Spread &spread, const char *format)
{
    const QString pattern = QStringLiteral("median %1 (min %2, max %3)");
    return pattern.arg(QString::asprintf(format, spread.median), QString::asprintf(format, spread.min),
                       QString::asprintf(format, spread.max));
}

QVector<double> runRatios(const QVector<double> &numerators, const QVector<double> &denominators)
{
    QVector<double> ratios;
    // Entries beyond the shorter list are ignored, and a run whose denominator is zero or negative
    // is dropped, so there may be fewer ratios than runs.
    for (int i = 0; i < std::min(numerators.size(), denominators.size()); ++i)
        if (denominators[i] > 0)
            ratios << numerators[i] / denominators[i];
    return ratios;
}

QString ratioText(const QVector<double> &numerators, const QVector<double> &denominators, const char *format)
{
    const double denominator = spreadOf(denominators).median;
    // The quotient of medians is 0 when the denominators' median is not positive, including when
    // there are none.
    const double medians = denominator > 0 ? spreadOf(numerators).median / denominator : 0.0;
    return QStringLiteral("%1 run by run; medians %2")
        .arg(spreadText(spreadOf(runRatios(numerators, denominators)), format), QString::asprintf(format, medians));
}

void addRunFigures(const QList<QByteArray> &figures, int first, std::initializer_list<QVector<double> *> lists)
{
    int k = first;
    // A missing or non-numeric figure is appended as 0, so every list still grows by one per run.
    for (QVector<double> *list : lists)
        *list << figures.value(k++).toDouble();
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

bool runInterleaved(int runs, const std::vector<std::function<bool()>> &contenders)
{
    const size_t n = contenders.size();
    for (int run = 0; run < runs; ++run)
        for (size_t k = 0; k < n; ++k)
            if (!contenders[(static_cast<size_t>(run) + k) % n]())
                return false;
    return true;
}

QString machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    const QList<QByteArray> fields = file.open(QIODevice::ReadOnly) ? file.readAll().split(' ') : QList<QByteArray>();
    // Fewer than three fields, or an unreadable file, gives "unknown".
    const QString load = fields.size() >= 3 ? QString::fromLatin1(fields[0] + ' ' + fields[1] + ' ' + fields[2])
                                            : QStringLiteral("unknown");
    return QStringLiteral("load %1 on %2 cores").arg(load).arg(QThread::idealThreadCount());
}
