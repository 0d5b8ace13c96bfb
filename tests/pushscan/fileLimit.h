#ifndef PUSHSCAN_FILELIMIT_H
#define PUSHSCAN_FILELIMIT_H

// Limits of open files for flood tests: the test process itself holds many
// connections, the program under test runs with the usual limit of 1024.
#include <sys/resource.h>

// Raises this process's soft limit of open files towards `wanted`, as far as
// the hard limit allows; returns the soft limit now in force.
inline rlim_t raiseOwnFileLimit(rlim_t wanted)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : (wanted < limit.rlim_max ? wanted : limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur;
}

// While it lives, this process's soft limit is `limit`, so that a child
// started meanwhile inherits it ("ulimit -n"); the old limit comes back after.
class ChildFileLimit
{
public:
    explicit ChildFileLimit(rlim_t limit)
    {
        ok = getrlimit(RLIMIT_NOFILE, &saved) == 0;
        rlimit lowered = saved;
        lowered.rlim_cur = limit;
        ok = ok && limit <= saved.rlim_max && setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~ChildFileLimit()
    {
        if (ok)
            setrlimit(RLIMIT_NOFILE, &saved);
    }
    ChildFileLimit(const ChildFileLimit &) = delete;
    ChildFileLimit &operator=(const ChildFileLimit &) = delete;
    bool isSet() const { return ok; }

private:
    rlimit saved{};
    bool ok = false;
};

#endif
