#ifndef APPLOGGER_H
#define APPLOGGER_H

#include <QString>

// Sets up the process's logging at start-up: the file logger "file_logger",
// the registry-wide levels, the periodic flush and the record pattern.
class appLogger
{
public:
    // Record pattern of every logger of the process.
    static const char *pattern();

    // logsOn: file logging switched on ([Log] LogManage exactly "Yes").
    // filePath: the log file used when it is on.
    // Returns whether the file logger could be created; on failure the reason
    // is written to standard output and start-up goes on without it.
    static bool init(bool logsOn, const QString &filePath);

    // Writes out what every logger holds, for a process that ends without
    // its destructors.
    static void flushAll();

    // Drops every logger of the process (the application's, the library's and
    // the default one) and stops the periodic flush, when it goes out of scope.
    struct dropAtExit
    {
        dropAtExit() = default;
        dropAtExit(const dropAtExit &) = delete;
        dropAtExit &operator=(const dropAtExit &) = delete;
        ~dropAtExit();
    };
};

#endif // APPLOGGER_H
