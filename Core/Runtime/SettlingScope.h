#pragma once

#include <functional>
#include <vector>

// While one lives on a thread, calls that CallerThread posts to that same thread from it run when
// the outermost one ends, in posting order, instead of on a later turn of the event loop; calls
// that those calls post run there too. An owner that goes ends its waiting work inside one: a
// cancelled sleep or a closed event stream goes on through a posted call, and at the end of the
// program or of a test no later turn may come, which would leave the waiting coroutine's frame
// behind for good. Posts from other threads still go to the event loop.
class SettlingScope
{
public:
    SettlingScope();
    ~SettlingScope();
    SettlingScope(const SettlingScope &) = delete;
    SettlingScope &operator=(const SettlingScope &) = delete;

    // For CallerThread, for a call posted to the current thread: whether a scope lives on it,
    // and the call handed to the outermost one.
    static bool isActive();
    static void take(std::function<void()> call);

private:
    bool m_outermost;
    std::vector<std::function<void()>> m_calls;
};
