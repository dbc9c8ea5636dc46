/*
 * Keeps each toolbar's raw words in a map by id and decodes them afresh on every load, so
 * malformed words show up at loading, not at registration.
 */
#include "controls/ToolbarResource.h"

#include <map>

namespace {
std::map<int, std::vector<uint16_t>>& Resources()
{
    static std::map<int, std::vector<uint16_t>> resources;
    return resources;
}
} // namespace

void RegisterToolbarResource(int id, std::vector<uint16_t> words)
{
    Resources()[id] = std::move(words);
}

std::optional<ToolbarResource> LoadToolbarResource(int id)
{
    auto it = Resources().find(id);
    if (it == Resources().end() || it->second.size() < 4)
        return std::nullopt;
    const std::vector<uint16_t>& w = it->second;
    const size_t count = w[3];
    // Four header words come before the items: a count of 3 needs at least 7 words, and words
    // beyond that are ignored.
    if (w.size() < 4 + count)
        return std::nullopt;
    ToolbarResource res;
    res.version = w[0];
    res.width = w[1];
    res.height = w[2];
    res.items.assign(w.begin() + 4, w.begin() + 4 + static_cast<std::ptrdiff_t>(count));
    return res;
}
