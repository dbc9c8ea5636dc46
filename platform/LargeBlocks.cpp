/*
 * Passes one limit to both of malloc's thresholds, mapping and trimming.
 */
#include "platform/LargeBlocks.h"

#include <malloc.h>

void KeepLargeBlocksInHeap()
{
    constexpr int kLargest = 256 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargest);
    mallopt(M_TRIM_THRESHOLD, kLargest);
}
