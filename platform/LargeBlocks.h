#pragma once
// Large buffers (a configuration's text, its tree) are made and freed on
// every load and save. Left to the C library, each one above its largest
// mapping threshold (32 MiB) gets fresh pages from the system and is faulted
// in page by page every time, which makes saving a large configuration grow
// faster than its size. Called once at start: blocks up to 256 MiB then come
// from the heap and are re-used, and the heap keeps up to 256 MiB of freed
// room instead of handing it back at once.
void KeepLargeBlocksInHeap();
