#pragma once
// Toolbar resources (RT_TOOLBAR) as data: 16-bit words holding the version,
// the bitmap's image width and height, the item count and the item ids
// (0 a separator). The program registers its resources at start.
#include <cstdint>
#include <optional>
#include <vector>

struct ToolbarResource {
    uint16_t version = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint16_t> items; // 0 a separator
};

void RegisterToolbarResource(int id, std::vector<uint16_t> words);
// The resource of that id; none when it is missing or its words do not hold
// the item count they announce.
std::optional<ToolbarResource> LoadToolbarResource(int id);
