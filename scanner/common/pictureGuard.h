#ifndef PICTUREGUARD_H
#define PICTUREGUARD_H

// Work on a picture allocates what the picture asks for, and where that
// cannot be had the decoders, OpenCV and Qt's containers throw
// (std::bad_alloc, cv::Exception). No picture may end the program: every
// path that decodes or converts a picture runs that work through guarded()
// and gives its own usual failure when it returns false.

namespace kivguard {

enum class Outcome {
    NoMemory, // memory ran out (std::bad_alloc, or OpenCV's allocation failure)
    Failed,   // any other exception
};

// To be called inside a catch block only: logs the exception in flight with
// `what` (the work that failed) and tells what it was. Never throws.
Outcome noteFailure(const char *what) noexcept;

// Runs work, which returns false for the path's own failures. An exception it
// throws is logged and gives false; `noMemory`, when given, then tells
// whether memory ran out.
template <typename Work>
bool guarded(const char *what, Work &&work, bool *noMemory = nullptr) noexcept
{
    if (noMemory)
        *noMemory = false;
    try {
        return work();
    } catch (...) {
        const Outcome outcome = noteFailure(what);
        if (noMemory)
            *noMemory = outcome == Outcome::NoMemory;
    }
    return false;
}

} // namespace kivguard

#endif // PICTUREGUARD_H
