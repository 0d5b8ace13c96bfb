#ifndef OFFSCREENLEAKCHECK_H
#define OFFSCREENLEAKCHECK_H

// Qt's offscreen platform never frees its screen: in a sanitizer build the
// leak check at exit would fail every program that showed a widget there.
// Its allocations are only recognised with full stacks (fast_unwind_on_malloc=0).
// Programs built for the tests link offscreenLeakCheck.cpp, which gives the
// sanitizer these defaults; a program started from a folder of its own (the
// sandboxed KivScanner) gets the same text as a suppression file.
inline constexpr char kOffscreenLeakSuppressions[] = "leak:libqoffscreen.so\n";
inline constexpr char kOffscreenLeakOptions[] = "fast_unwind_on_malloc=0";

#endif // OFFSCREENLEAKCHECK_H
