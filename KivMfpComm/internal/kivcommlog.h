#ifndef KIVMFPCOMM_INTERNAL_KIVCOMMLOG_H
#define KIVMFPCOMM_INTERNAL_KIVCOMMLOG_H

// Library logging: every record goes to the default logger and to the
// library's file logger, with source file, line and function. A missing file
// logger (not created yet, or its file could not be opened) is skipped.
// The program has its own logging header; these names differ from its names
// so that neither can stand in for the other.
#include <spdlog/spdlog.h>

namespace KivCommLog {
constexpr const char *CommLoggerName = "file_logger_comm";
}

#define KIVCOMM_LOG_AT(level, ...)                                                                     \
    do {                                                                                                \
        if (auto *kivCommDefault_ = spdlog::default_logger_raw())                                       \
            SPDLOG_LOGGER_CALL(kivCommDefault_, level, __VA_ARGS__);                                    \
        if (auto kivCommFile_ = spdlog::get(KivCommLog::CommLoggerName))                                \
            SPDLOG_LOGGER_CALL(kivCommFile_, level, __VA_ARGS__);                                       \
    } while (0)

#define KIVCOMM_LOG_INFO(...) KIVCOMM_LOG_AT(spdlog::level::info, __VA_ARGS__)
#define KIVCOMM_LOG_WARN(...) KIVCOMM_LOG_AT(spdlog::level::warn, __VA_ARGS__)
#define KIVCOMM_LOG_ERROR(...) KIVCOMM_LOG_AT(spdlog::level::err, __VA_ARGS__)
#define KIVCOMM_LOG_DEBUG(...) KIVCOMM_LOG_AT(spdlog::level::debug, __VA_ARGS__)

#endif // KIVMFPCOMM_INTERNAL_KIVCOMMLOG_H
