/*
 * Serves fixed-size slots from a free list first and then from the unused end of the newest block,
 * adding a block when both are exhausted. The live count ties the two directions together: when it
 * falls to zero, all blocks go back at once. One spin lock guards this shared state.
 */
#include "model/NodeSlots.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QV_SLOTS_OWN_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_SLOTS_OWN_ALLOCATIONS 1
#endif
#endif

namespace {
// Blocks grow from 16 KB to 1 MB: a small tree keeps little, a large one
// asks the allocator a few hundred times per million slots.
constexpr size_t kFirstBlock = 16 * 1024;
constexpr size_t kLargestBlock = 1024 * 1024;
} // namespace

bool NodeSlots::CutsBlocks()
{
#ifdef QV_SLOTS_OWN_ALLOCATIONS
    return false;
#else
    return true;
#endif
}

// A slot must hold at least the free-list link and keep the strictest standard alignment, so the
// size is rounded up: with an alignment of 16, 40 bytes become (40 + 15) & ~15 = 48.
NodeSlots::NodeSlots(size_t slotSize)
    : m_slotSize((std::max(slotSize, sizeof(FreeSlot)) + alignof(std::max_align_t) - 1) &
                 ~(alignof(std::max_align_t) - 1))
{
}

NodeSlots::~NodeSlots()
{
    ReleaseAll();
}

void NodeSlots::Lock() noexcept
{
    while (m_lock.test_and_set(std::memory_order_acquire)) {
    }
}

void* NodeSlots::Take()
{
#ifdef QV_SLOTS_OWN_ALLOCATIONS
    void* own = ::operator new(m_slotSize);
    Lock();
    ++m_live;
    Unlock();
    return own;
#else
    Lock();
    void* slot = nullptr;
    if (m_free) {
        slot = m_free;
        m_free = m_free->next;
    } else {
        // Both pointers are null before the first block and after a release, so this test covers
        // those cases too.
        if (m_next == m_end) {
            try {
                NewBlock();
            } catch (...) {
                Unlock();
                throw;
            }
        }
        slot = m_next;
        m_next += m_slotSize;
    }
    ++m_live;
    Unlock();
    return slot;
#endif
}

void NodeSlots::Give(void* slot) noexcept
{
    if (!slot)
        return;
#ifdef QV_SLOTS_OWN_ALLOCATIONS
    ::operator delete(slot);
    Lock();
    --m_live;
    Unlock();
#else
    Lock();
    // The link is written into the slot's own memory, so the object in it must already be
    // destroyed.
    auto* f = static_cast<FreeSlot*>(slot);
    f->next = m_free;
    m_free = f;
    if (--m_live == 0)
        ReleaseAll();
    Unlock();
#endif
}

void NodeSlots::NewBlock()
{
    // Sizes double from 16 KB for the first block to 1 MB for the seventh and later ones; a slot
    // larger than that gets a block to itself.
    const size_t bytes =
        std::max(m_slotSize, std::min(kLargestBlock, kFirstBlock << std::min<size_t>(m_blocks.size(), 6)));
    m_blocks.reserve(m_blocks.size() + 1); // a failure here changes nothing
    void* block = std::malloc(bytes);
    if (!block)
        throw std::bad_alloc();
    m_blocks.push_back(block);
    m_next = static_cast<char*>(block);
    // The end is cut to whole slots so that m_next meets it exactly: 16384 bytes hold 341 slots of
    // 48, ending at 16368.
    m_end = m_next + bytes / m_slotSize * m_slotSize;
}

void NodeSlots::ReleaseAll() noexcept
{
    for (void* block : m_blocks)
        std::free(block);
    m_blocks.clear();
    m_free = nullptr;
    m_next = m_end = nullptr;
}
