#ifndef ENDEDPROCESS_H
#define ENDEDPROCESS_H

// The id of a process that has ended (and been reaped): what a file named
// after a killed writer carries.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

inline pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

#endif // ENDEDPROCESS_H
