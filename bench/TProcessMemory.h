#pragma once
// What this process holds resident, for the benchmarks that report memory beside time.
#include <fstream>
#include <string>

// Resident set of this process: now (VmRSS) or its peak (VmHWM), in bytes.
inline double StatusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    double kb = 0;
    while (status >> name) {
        if (name == key + ":") {
            status >> kb;
            return kb * 1024;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

// Starts the peak anew from what is resident now.
inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
