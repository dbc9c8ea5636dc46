#pragma once
// Memory for objects of one size that a program makes by the million (the
// folder tree's nodes): slots cut in order from large blocks, a freed slot
// used again first, and the blocks handed back when the last slot is freed.
// Against the general allocator this saves its per-block work, and objects
// made one after another lie one after another, so that a walk in the order
// they were made reads memory in order.
//
// Safe to use from any thread (a short spin lock guards it). Built with the
// address sanitizer, every slot is an allocation of its own, so that a use
// after free is still caught.
#include <atomic>
#include <cstddef>
#include <vector>

class NodeSlots {
public:
    explicit NodeSlots(size_t slotSize);
    ~NodeSlots();
    NodeSlots(const NodeSlots&) = delete;
    NodeSlots& operator=(const NodeSlots&) = delete;

    void* Take();
    void Give(void* slot) noexcept;

    // Slots in use, and blocks held (for tests).
    size_t Live() const { return m_live; }
    size_t Blocks() const { return m_blocks.size(); }
    // False when every slot is an allocation of its own (the sanitizer).
    static bool CutsBlocks();

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    void NewBlock();
    void ReleaseAll() noexcept;
    void Lock() noexcept;
    void Unlock() noexcept { m_lock.clear(std::memory_order_release); }

    const size_t m_slotSize;
    std::atomic_flag m_lock = ATOMIC_FLAG_INIT;
    std::vector<void*> m_blocks;
    FreeSlot* m_free = nullptr;
    char* m_next = nullptr; // the current block's first unused slot
    char* m_end = nullptr;
    size_t m_live = 0;
};
