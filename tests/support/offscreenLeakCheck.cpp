// The sanitizer's defaults for a test program that uses the offscreen
// platform (see offscreenLeakCheck.h). Linked as an object file: the sanitizer
// looks these functions up by name, nothing else refers to them.
#include "offscreenLeakCheck.h"

#ifdef __SANITIZE_ADDRESS__
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions()
{
    return kOffscreenLeakSuppressions;
}
extern "C" __attribute__((visibility("default"))) const char *__asan_default_options()
{
    return kOffscreenLeakOptions;
}
#endif
