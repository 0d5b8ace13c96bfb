#ifndef KIVLOG_H
#define KIVLOG_H

// Library logging: every record goes to the default logger and to the
// library's file logger, with source file, line and function. A missing file
// logger (not created yet, or its file could not be opened) is skipped.
#include <spdlog/spdlog.h>

namespace KivLog {
constexpr const char *CommLoggerName = "file_logger_comm";
}

#define KIV_COMM_LOG(level, ...)                                                                       \
    do {                                                                                                \
        if (auto *kivDefault_ = spdlog::default_logger_raw())                                           \
            SPDLOG_LOGGER_CALL(kivDefault_, level, __VA_ARGS__);                                        \
        if (auto kivFile_ = spdlog::get(KivLog::CommLoggerName))                                         \
            SPDLOG_LOGGER_CALL(kivFile_, level, __VA_ARGS__);                                           \
    } while (0)

#define KIV_LOG_INFO(...) KIV_COMM_LOG(spdlog::level::info, __VA_ARGS__)
#define KIV_LOG_WARN(...) KIV_COMM_LOG(spdlog::level::warn, __VA_ARGS__)
#define KIV_LOG_ERROR(...) KIV_COMM_LOG(spdlog::level::err, __VA_ARGS__)
#define KIV_LOG_DEBUG(...) KIV_COMM_LOG(spdlog::level::debug, __VA_ARGS__)

#endif // KIVLOG_H
