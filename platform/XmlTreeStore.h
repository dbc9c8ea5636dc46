#pragma once
// What the configuration tree's files share behind XmlTree.h: the store that
// holds a tree's memory, the form of its texts, and the access that reading
// and writing have to the items. Included by the XmlTree*.cpp files only.
#include "platform/XmlTree.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>

namespace xmltree {

inline const QString kNoString;
// The empty text of the store's form: a zero count before no units.
alignas(4) inline constexpr char16_t kNoText[3] = {0, 0, 0};

inline uint32_t TextSize(const char16_t* text)
{
    uint32_t n = 0;
    std::memcpy(&n, text - 2, sizeof n);
    return n;
}

inline QStringView TextView(const char16_t* text)
{
    return QStringView(text, static_cast<qsizetype>(TextSize(text)));
}

} // namespace xmltree

struct XmlTreeStore {
    // owner is the root tree or the item of its own that the store is for.
    explicit XmlTreeStore(const void* owner) : m_owner(owner) {}
    ~XmlTreeStore() { Release(); }
    XmlTreeStore(const XmlTreeStore&) = delete;
    XmlTreeStore& operator=(const XmlTreeStore&) = delete;

    void* Allocate(size_t size, size_t align)
    {
        const uintptr_t p = (reinterpret_cast<uintptr_t>(m_cur) + align - 1) & ~static_cast<uintptr_t>(align - 1);
        const auto end = reinterpret_cast<uintptr_t>(m_end);
        if (!m_cur || p > end || size > end - p)
            return Grow(size, align);
        m_cur = reinterpret_cast<char*>(p + size);
        // The store's room is mostly cold: the lines just ahead are asked
        // for, to be written, before the writes reach them.
        constexpr size_t kWriteAhead = 512;
        __builtin_prefetch(m_cur + kWriteAhead, 1);
        return reinterpret_cast<void*>(p);
    }

    template <class T> T* AllocateArray(size_t count)
    {
        return static_cast<T*>(Allocate(sizeof(T) * count, alignof(T)));
    }

    // Room for a text of at most units units; Commit gives its real size and
    // returns the unused end to the store.
    char16_t* BeginText(size_t units)
    {
        auto* p = static_cast<char16_t*>(Allocate(sizeof(uint32_t) + units * sizeof(char16_t), 4));
        // Only the end of the current chunk can be given back.
        m_openText = m_cur == reinterpret_cast<char*>(p + 2 + units) ? m_cur : nullptr;
        return p + 2;
    }
    const char16_t* CommitText(char16_t* text, size_t units)
    {
        const bool giveBack = m_openText && m_cur == m_openText;
        m_openText = nullptr;
        if (units == 0) {
            if (giveBack)
                m_cur = reinterpret_cast<char*>(text - 2);
            return xmltree::kNoText + 2;
        }
        const auto n = static_cast<uint32_t>(units);
        std::memcpy(text - 2, &n, sizeof n);
        if (giveBack)
            m_cur = reinterpret_cast<char*>(text + units);
        return text;
    }
    const char16_t* Text(QStringView s)
    {
        char16_t* p = BeginText(static_cast<size_t>(s.size()));
        if (!s.isEmpty()) // an empty view may have no data at all
            std::memcpy(p, s.utf16(), static_cast<size_t>(s.size()) * sizeof(char16_t));
        return CommitText(p, static_cast<size_t>(s.size()));
    }

    // A copy of s held by the store (names and bodies). Names repeat, so a
    // string that shares the data of one held lately is not held again.
    const QString* Hold(const QString& s)
    {
        if (s.isEmpty())
            return &xmltree::kNoString;
        for (const QString* h : m_recent) {
            if (h && h->constData() == s.constData() && h->size() == s.size())
                return h;
        }
        const QString* h = &m_strings.emplace_back(s);
        m_bytes += sizeof(QString) + kStringData + static_cast<size_t>(s.size()) * sizeof(char16_t);
        m_recent[m_nextRecent++ % kRecent] = h;
        return h;
    }

    void Release();

    const void* Owner() const { return m_owner; }
    // About the memory the store holds: its chunks and held strings.
    size_t Bytes() const { return m_bytes; }

private:
    struct Chunk {
        Chunk* next;
    };
    // Chunks stay below the size at which malloc maps fresh pages for each.
    static constexpr size_t kFirstChunk = 1024;
    static constexpr size_t kLargestChunk = 64 * 1024;
    static constexpr size_t kRecent = 8;
    // A string's header and the heap's own bookkeeping, about.
    static constexpr size_t kStringData = 40;

    void* Grow(size_t size, size_t align);

    const void* m_owner;
    size_t m_bytes = 0;
    Chunk* m_chunks = nullptr; // the current one first
    char* m_cur = nullptr;
    char* m_end = nullptr;
    char* m_openText = nullptr;
    size_t m_nextChunk = kFirstChunk;
    std::deque<QString> m_strings;
    const QString* m_recent[kRecent] = {};
    size_t m_nextRecent = 0;
};

inline XmlTreeItem::XmlTreeItem(XmlTreeStore& store, const QString* name)
    : m_store(&store), m_name(name), m_body(&xmltree::kNoString)
{
}

// Why a text was refused: what, and where as a byte offset (SIZE_MAX when it
// has no place), with the lines counted before the offset counted (line and
// lineStart there).
struct XmlReadFault {
    QString what;
    size_t where = SIZE_MAX;
    size_t counted = 0;
    int line = 1;
    size_t lineStart = 0;
};

struct XmlTreeIo {
    class Reader;

    static uint32_t AttrCount(const XmlTreeItem& item) { return item.m_attrCount; }
    static const QString& AttrName(const XmlTreeItem& item, uint32_t k) { return *item.m_attrs[k].name; }
    static QStringView AttrValue(const XmlTreeItem& item, uint32_t k)
    {
        return xmltree::TextView(item.m_attrs[k].value);
    }

    static bool Read(XmlTree& tree, const char* data, size_t size, bool handBack, XmlReadFault& fault);
};
