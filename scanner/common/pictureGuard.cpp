/*
 * Classifies the exception being handled for guarded(). It rethrows that exception inside a local
 * try, so each catch clause can log it under the caller's label and map it to an Outcome.
 * KIV_LOG_QUIETLY keeps a failing log call inside this noexcept function.
 */
#include "pictureGuard.h"

#include "common/kivLog.h"

#include <exception>
#include <new>
#include <opencv2/core.hpp>

namespace kivguard {

// Logging allocates too: with no memory left the record is dropped.
#define KIV_LOG_QUIETLY(...)                                                               \
    do {                                                                                   \
        try {                                                                              \
            KIV_LOG_ERROR(__VA_ARGS__);                                                    \
        } catch (...) {                                                                    \
        }                                                                                  \
    } while (0)

Outcome noteFailure(const char *what) noexcept
{
    try {
        // Rethrows the exception in flight; with none active this calls std::terminate, which is
        // why callers may only use it inside a catch block.
        throw;
    } catch (const std::bad_alloc &) {
        KIV_LOG_QUIETLY("{}: not enough memory", what);
        return Outcome::NoMemory;
    } catch (const cv::Exception &ex) {
        KIV_LOG_QUIETLY("{}: {}", what, ex.what());
        // OpenCV reports its own allocation failure as a cv::Exception, so the StsNoMem code also
        // maps to NoMemory.
        return ex.code == cv::Error::StsNoMem ? Outcome::NoMemory : Outcome::Failed;
    } catch (const std::exception &ex) {
        KIV_LOG_QUIETLY("{}: {}", what, ex.what());
    } catch (...) {
        KIV_LOG_QUIETLY("{}: an unknown exception", what);
    }
    return Outcome::Failed;
}

} // namespace kivguard
