#pragma once
// The memory a program holds from the allocator: the heap's blocks in use
// and the large blocks it maps apart (which the heap's count leaves out).
#include <malloc.h>

#include <cstddef>

inline size_t HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}
