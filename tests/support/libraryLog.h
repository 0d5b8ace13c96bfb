#ifndef LIBRARYLOG_H
#define LIBRARYLOG_H

// The library writes its log into logs/ beside the program it runs in, made
// at its first client unless its logger exists already. The tests' own
// programs live in the build tree: they make that logger first, writing into
// a folder of their own.
#include "kivcommlog.h"

#include <QString>
#include <spdlog/sinks/basic_file_sink.h>

inline void keepLibraryLogIn(const QString &folder)
{
    if (spdlog::get(KivCommLog::CommLoggerName))
        return;
    try {
        spdlog::basic_logger_mt(KivCommLog::CommLoggerName, (folder + QStringLiteral("/kivCommon.log")).toStdString());
    } catch (const std::exception &) {
        // The console keeps the records all the same.
    }
}

#endif // LIBRARYLOG_H
