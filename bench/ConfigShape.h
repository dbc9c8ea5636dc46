#pragma once
// The shape of the configuration the load benchmarks share: folder items
// three levels below C: (top folders, each with 50 parts of 49 leaves), as
// many top folders as make about the asked number of items.
#include <algorithm>

namespace configshape {

constexpr int kMiddle = 50;
constexpr int kLeaves = 49;

// Top folders for about that many items: top + top*50 + top*50*49.
inline int TopFolders(int items)
{
    return std::max(1, items / (1 + kMiddle + kMiddle * kLeaves));
}

} // namespace configshape
