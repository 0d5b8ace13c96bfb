/*
 * Sets up the shared named logger: a size-limited file logger when logging is on, otherwise one
 * that discards output. It then sets periodic flushing and the line pattern for every logger.
 */
#include "appLogger.h"

#include "kivLog.h"

#include <chrono>
#include <iostream>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>

namespace {
constexpr size_t kMaxLogFileBytes = 10 * 1024 * 1024;
constexpr size_t kBackupFiles = 0;
constexpr auto kFlushPeriod = std::chrono::seconds(3);
} // namespace

const char *appLogger::pattern()
{
    return "%Y-%m-%d %H:%M:%S.%e [%l] [%t] - <%s>|<%#>|<%!>,%v";
}

bool appLogger::init(bool logsOn, const QString &filePath)
{
    bool created = false;
    try {
        if (logsOn) {
            // The file is capped at 10 MiB with no numbered backup files; the final false asks for
            // no rotation when the file is opened.
            spdlog::rotating_logger_mt(kivlog::kFileLoggerName,
                                       filePath.toLocal8Bit().toStdString(),
                                       kMaxLogFileBytes, kBackupFiles, false);
            spdlog::set_level(spdlog::level::info);
            spdlog::flush_on(spdlog::level::info);
        } else {
            // Logging switched off: a file of at most 0 bytes cannot be created
            // (the logging library refuses it), so the logger exists but
            // discards everything; no log file is kept.
            auto logger = spdlog::create<spdlog::sinks::null_sink_mt>(kivlog::kFileLoggerName);
            logger->set_level(spdlog::level::err);
        }
        created = true;
    } catch (const spdlog::spdlog_ex &ex) {
        std::cout << "Log initialization failed: " << ex.what() << std::endl;
    }
    spdlog::flush_every(kFlushPeriod);
    spdlog::set_pattern(pattern());
    return created;
}

void appLogger::flushAll()
{
    spdlog::apply_all([](const std::shared_ptr<spdlog::logger> &logger) { logger->flush(); });
}

appLogger::dropAtExit::~dropAtExit()
{
    // This is logged before shutdown, which flushes and drops all loggers.
    KIV_LOG_INFO("del log drop");
    spdlog::shutdown();
}
