/*
 * One process-wide atomic flag: begin() sets it and underway() reads it.
 */
#include "programClosing.h"

#include <atomic>

namespace {
std::atomic<bool> ending{false};
} // namespace

void programClosing::begin()
{
    ending.store(true);
}

bool programClosing::underway()
{
    return ending.load();
}
