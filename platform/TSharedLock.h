#pragma once
// A lock on a mutex that may be absent: the capture store is shared with another thread (and has a
// mutex) only while the window's run is going; elsewhere nothing is held.
#include <mutex>

inline std::unique_lock<std::mutex> LockIfShared(std::mutex* lock)
{
    return lock ? std::unique_lock(*lock) : std::unique_lock<std::mutex>();
}
