#ifndef KIVMFPCOMM_GLOBAL_H
#define KIVMFPCOMM_GLOBAL_H

// Symbols marked KIVMFPCOMM_EXPORT form the library's public interface;
// everything else is built with hidden visibility.
#if defined(KIVMFPCOMM_LIBRARY)
#define KIVMFPCOMM_EXPORT __attribute__((visibility("default")))
#else
#define KIVMFPCOMM_EXPORT __attribute__((visibility("default")))
#endif

#endif // KIVMFPCOMM_GLOBAL_H
