#ifndef TASKCOUNT_H
#define TASKCOUNT_H

#include <atomic>

// Counts a task for as long as it runs, whichever way it returns.
class taskCount
{
public:
    explicit taskCount(std::atomic<int> &tasks) : count(tasks) { ++count; }
    ~taskCount() { --count; }
    taskCount(const taskCount &) = delete;
    taskCount &operator=(const taskCount &) = delete;

private:
    std::atomic<int> &count;
};

#endif // TASKCOUNT_H
