#pragma once
// The memory a program holds from the allocator: the heap's blocks in use
// and the large blocks it maps apart (which the heap's count leaves out);
// and the process's resident memory with its peak.
#include <malloc.h>

#include <cstddef>
#include <fstream>
#include <string>

inline size_t HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Bytes of the process's resident memory: now, and the peak since the last
// ResetPeakResident.
struct Resident {
    double now = 0;
    double peak = 0;
};

inline Resident ReadResident()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    Resident r;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            r.now = std::stod(line.substr(6)) * 1024;
        else if (line.rfind("VmHWM:", 0) == 0)
            r.peak = std::stod(line.substr(6)) * 1024;
    }
    return r;
}

inline void ResetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
