#ifndef KIVSCANNER_COMMON_KIVLOG_H
#define KIVSCANNER_COMMON_KIVLOG_H

// Application log statements. Every record goes to the default console logger
// and to the named file logger "file_logger", each with the statement's source
// file, line and function. The file logger is looked up on every call, so a
// record is simply dropped while it does not exist (before start-up created it,
// when its creation failed, or after the registry was emptied).

#include <QByteArray>
#include <QString>
#include <spdlog/spdlog.h>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#ifndef KIV_QSTRING_FORMATTER_DEFINED
#define KIV_QSTRING_FORMATTER_DEFINED
// Lets QString arguments go straight into log statements, as UTF-8.
template <>
struct fmt::formatter<QString> : fmt::formatter<std::string_view>
{
    template <typename FormatContext>
    auto format(const QString &text, FormatContext &ctx) const
    {
        const QByteArray utf8 = text.toUtf8();
        return fmt::formatter<std::string_view>::format(
            std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), ctx);
    }
};
#endif

namespace kivlog {
// Name of the application's file logger in the process-wide registry.
inline constexpr const char *kFileLoggerName = "file_logger";

// Formats a record once for both loggers; a formatting failure becomes the
// record's text instead of an exception in the caller.
template <typename... Args>
std::string formatRecord(fmt::format_string<Args...> format, Args &&...args)
{
    try {
        return fmt::format(format, std::forward<Args>(args)...);
    } catch (const std::exception &ex) {
        return std::string("log record not formatted: ") + ex.what();
    }
}
} // namespace kivlog

#define KIV_LOG_AT(kivLevel, ...)                                                          \
    do {                                                                                   \
        const spdlog::source_loc kivLoc_{__FILE__, __LINE__, SPDLOG_FUNCTION};             \
        spdlog::logger *const kivConsole_ = spdlog::default_logger_raw();                  \
        const auto kivFile_ = spdlog::get(kivlog::kFileLoggerName);                        \
        const bool kivToConsole_ = kivConsole_ && kivConsole_->should_log(kivLevel);       \
        const bool kivToFile_ = kivFile_ && kivFile_->should_log(kivLevel);                \
        if (kivToConsole_ || kivToFile_) {                                                 \
            const std::string kivRecord_ = kivlog::formatRecord(__VA_ARGS__);              \
            if (kivToConsole_)                                                             \
                kivConsole_->log(kivLoc_, kivLevel, spdlog::string_view_t(kivRecord_));    \
            if (kivToFile_)                                                                \
                kivFile_->log(kivLoc_, kivLevel, spdlog::string_view_t(kivRecord_));       \
        }                                                                                  \
    } while (0)

// Console only: used before the file logger exists.
#define KIV_LOG_CONSOLE(...)                                                               \
    do {                                                                                   \
        const spdlog::source_loc kivLoc_{__FILE__, __LINE__, SPDLOG_FUNCTION};             \
        if (spdlog::logger *const kivConsole_ = spdlog::default_logger_raw())             \
            kivConsole_->log(kivLoc_, spdlog::level::info,                                 \
                             spdlog::string_view_t(kivlog::formatRecord(__VA_ARGS__)));    \
    } while (0)

#define KIV_LOG_DEBUG(...) KIV_LOG_AT(spdlog::level::debug, __VA_ARGS__)
#define KIV_LOG_INFO(...) KIV_LOG_AT(spdlog::level::info, __VA_ARGS__)
#define KIV_LOG_WARN(...) KIV_LOG_AT(spdlog::level::warn, __VA_ARGS__)
#define KIV_LOG_ERROR(...) KIV_LOG_AT(spdlog::level::err, __VA_ARGS__)

#endif // KIVSCANNER_COMMON_KIVLOG_H
