#pragma once
// Whether the process's main heap still holds a text's UTF-16 bytes
// anywhere, freed blocks included. The heap is read through /proc/self/mem
// into a static buffer, so the search itself leaves no copy on the heap and
// reads no freed block through a pointer. Give it a text built from Latin-1
// on the stack, never a QString of the secret.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace heapscan {

// The text as UTF-16 in out (room for 2 * strlen bytes); its byte length.
inline size_t Utf16Of(const char* latin1, unsigned char* out)
{
    size_t n = 0;
    for (const char* c = latin1; *c; ++c) {
        out[n++] = static_cast<unsigned char>(*c);
        out[n++] = 0;
    }
    return n;
}

// -1 when the heap cannot be read here, else 1 when it holds the bytes.
inline int HeapHolds(const char* latin1)
{
    unsigned char needle[256];
    const size_t needleLen = Utf16Of(latin1, needle);
    unsigned long begin = 0;
    unsigned long end = 0;
    if (FILE* maps = std::fopen("/proc/self/maps", "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, maps)) {
            if (std::strstr(line, "[heap]")) {
                std::sscanf(line, "%lx-%lx", &begin, &end);
                break;
            }
        }
        std::fclose(maps);
    }
    const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (!begin || mem < 0) {
        if (mem >= 0)
            ::close(mem);
        return -1;
    }
    static unsigned char chunk[1 << 20];
    int found = 0;
    // Chunks overlap by the needle's length, so no match falls between two.
    for (unsigned long at = begin; at < end && !found;) {
        const size_t want = std::min<unsigned long>(sizeof chunk, end - at);
        const ssize_t got = ::pread(mem, chunk, want, static_cast<off_t>(at));
        if (got <= 0)
            break;
        if (static_cast<size_t>(got) >= needleLen &&
            std::search(chunk, chunk + got, needle, needle + needleLen) != chunk + got)
            found = 1;
        if (static_cast<size_t>(got) <= needleLen)
            break;
        at += static_cast<unsigned long>(got) - needleLen;
    }
    ::close(mem);
    return found;
}

} // namespace heapscan
