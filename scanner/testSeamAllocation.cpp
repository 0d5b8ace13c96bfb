// The allocation-failure switch of testSeam, apart from the rest so that
// code without windows (the picture readers' fuzz target) can link it.
#include "testSeam.h"

#include "common/kivLog.h"

#include <QHash>
#include <QMultiHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <new>

namespace {
const char *const kAllocFailVariable = "KIV_TEST_ALLOC_FAIL";
const QStringList kAllocFailPaths{QStringLiteral("pagelist"), QStringLiteral("openfile"), QStringLiteral("viewer"),
                                  QStringLiteral("rotation"), QStringLiteral("preview"), QStringLiteral("idscan"),
                                  QStringLiteral("pdfjoin"), QStringLiteral("ocr"),
                                  QStringLiteral("ocrworker")};

// The decodes KIV_TEST_ALLOC_FAIL makes fail, and how many decodes of each
// path have run. The variable is read at every decode, so that a test can
// set it between two operations; a new value starts the counts afresh.
class allocationFaults
{
public:
    static allocationFaults &instance()
    {
        static allocationFaults faults;
        return faults;
    }

    bool failsNow(const QString &path)
    {
        const QByteArray value = qgetenv(kAllocFailVariable);
        QMutexLocker lock(&mutex);
        if (value != current) {
            current = value;
            failing = parse(QString::fromLatin1(value));
            decodes.clear();
        }
        if (failing.isEmpty())
            return false;
        return failing.contains(path, ++decodes[path]);
    }

private:
    static QMultiHash<QString, int> parse(const QString &value)
    {
        QMultiHash<QString, int> named;
        if (value.isEmpty())
            return named;
        for (const QString &item : value.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
            const QStringList parts = item.trimmed().split(QLatin1Char(':'), Qt::KeepEmptyParts);
            bool counted = true;
            const int decode = parts.size() == 2 ? parts.at(1).toInt(&counted) : 1;
            if (parts.size() > 2 || !kAllocFailPaths.contains(parts.at(0)) || !counted || decode < 1) {
                KIV_LOG_ERROR("{} refused: {} is not PATH[:N] with a known path and a count from 1",
                              kAllocFailVariable, item);
                return {};
            }
            named.insert(parts.at(0), decode);
        }
        KIV_LOG_INFO("{}: decodes that run out of memory: {}", kAllocFailVariable, value);
        return named;
    }

    QByteArray current;
    QMultiHash<QString, int> failing;
    QHash<QString, int> decodes;
    QMutex mutex;
};
} // namespace

void testSeam::injectAllocationFailure(const char *path)
{
    if (allocationFaults::instance().failsNow(QString::fromLatin1(path)))
        throw std::bad_alloc();
}
