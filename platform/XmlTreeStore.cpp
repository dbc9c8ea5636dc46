/*
 * Allocate cuts pieces from the head of a chunk list and calls Grow when the room between m_cur
 * and m_end is too small; Release frees the whole list at once.
 */
#include "platform/XmlTreeStore.h"

#include <cstdlib>
#include <new>

void XmlTreeStore::Release()
{
    while (m_chunks) {
        Chunk* next = m_chunks->next;
        std::free(m_chunks);
        m_chunks = next;
    }
    m_cur = m_end = m_openText = nullptr;
    m_nextChunk = kFirstChunk;
    m_bytes = 0;
    m_strings.clear();
    // These point into m_strings, which was just emptied; the next Hold would read through a stale
    // one.
    std::fill(std::begin(m_recent), std::end(m_recent), nullptr);
}

void* XmlTreeStore::Grow(size_t size, size_t align)
{
    const size_t need = sizeof(Chunk) + size + align;
    if (need > kLargestChunk / 2) {
        // A large block of its own; the current chunk stays current.
        auto* chunk = static_cast<Chunk*>(std::malloc(need));
        if (!chunk)
            throw std::bad_alloc();
        m_bytes += need;
        // Linked in behind the head, because m_cur and m_end must go on describing the head chunk.
        chunk->next = m_chunks ? m_chunks->next : nullptr;
        if (m_chunks)
            m_chunks->next = chunk;
        else
            m_chunks = chunk;
        const uintptr_t p = (reinterpret_cast<uintptr_t>(chunk + 1) + align - 1) & ~static_cast<uintptr_t>(align - 1);
        if (m_chunks == chunk) {
            m_cur = reinterpret_cast<char*>(p + size);
            m_end = m_cur;
        }
        return reinterpret_cast<void*>(p);
    }
    size_t chunkSize = m_nextChunk;
    while (chunkSize < need)
        chunkSize *= 2;
    m_nextChunk = std::min(chunkSize * 2, kLargestChunk);
    auto* chunk = static_cast<Chunk*>(std::malloc(chunkSize));
    if (!chunk)
        throw std::bad_alloc();
    m_bytes += chunkSize;
    chunk->next = m_chunks;
    m_chunks = chunk;
    m_cur = reinterpret_cast<char*>(chunk + 1);
    m_end = reinterpret_cast<char*>(chunk) + chunkSize;
    // need already counts the header and the widest alignment gap, so this second try fits and
    // does not come back here.
    return Allocate(size, align);
}
