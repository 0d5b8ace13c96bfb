#ifndef SCANERRORCODES_H
#define SCANERRORCODES_H

namespace kivscan {

// The controller's codes for "Scan parameter error" and "parameter error":
// a scan from the automatic source is switched to the platen and retried,
// once in a run of the program.
constexpr int kScanParamError = 254;
constexpr int kParamError = 14;

inline bool isParamError(int code)
{
    return code == kScanParamError || code == kParamError;
}

} // namespace kivscan

#endif // SCANERRORCODES_H
