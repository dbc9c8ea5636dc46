#pragma once
// Folder password records: one password (FolderPwEntry), the set of up to four
// passwords of a folder (FolderPwList) and the export record that carries a
// folder's set with its path (FOLDER_PW_ITEM_WITH_PATH). Password texts live in
// fixed buffers inside the records so that they can be wiped in place; every
// record overwrites itself with zeros before its memory is released.
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

// Entry flag bits (the password properties).
constexpr uint32_t FOLDER_PW_ANY_LOCAL_USER = 1;
constexpr uint32_t FOLDER_PW_ANY_NETWORK_USER = 2;
constexpr uint32_t FOLDER_PW_READ_ONLY = 4;
constexpr uint32_t FOLDER_PW_NO_NOTIFY = 16;
constexpr uint32_t FOLDER_PW_LOCK_ON_EXPLORER_CLOSE = 32;
constexpr uint32_t FOLDER_PW_LOCK_ON_SCREEN_LOCK = 64;
constexpr uint32_t FOLDER_PW_CLEAR_HISTORY = 128;

constexpr int FOLDER_PW_MAX_ENTRIES = 4;
constexpr int FOLDER_PW_MAX_TEXT = 64;       // characters, terminator not counted
constexpr int FOLDER_PW_MAX_PATH_TEXT = 259; // path of an export record

using FolderPwHash = std::array<uint8_t, 32>;

class FolderPwEntry {
public:
    FolderPwEntry() = default;
    FolderPwEntry(const FolderPwEntry&) = default;
    FolderPwEntry& operator=(const FolderPwEntry&) = default;
    ~FolderPwEntry();

    // SetText, then the digest of the (possibly shortened) stored text.
    void SetPassword(QStringView text);
    // The text field is zeroed, then at most 64 characters are copied.
    void SetText(QStringView text);
    void SetHash(const FolderPwHash& digest) { m_hash = digest; }

    uint32_t GetFlags() const { return m_flags; }
    const FolderPwHash& GetHash() const { return m_hash; }
    // A view into the entry's own buffer; valid while the entry is unchanged.
    QStringView GetText() const;

    // All fields zero, the text wiped.
    void Clear();
    bool IsZero() const;

private:
    friend class FolderPwList;
    uint32_t m_flags = 0;
    FolderPwHash m_hash{};
    char16_t m_text[FOLDER_PW_MAX_TEXT + 1] = {};
};

class FolderPwList {
public:
    FolderPwList() = default;
    FolderPwList(const FolderPwList&) = default;
    FolderPwList& operator=(const FolderPwList&) = default;
    ~FolderPwList();

    // The whole set zeroed.
    void Clear();
    uint32_t GetCount() const { return m_count; }
    // Entry n (n below 4), null otherwise.
    FolderPwEntry* GetEntry(uint32_t n);
    const FolderPwEntry* GetEntry(uint32_t n) const;

    // Entry n gets the text, its digest and the flags; n equal to the count
    // adds an entry. An n above the count (or of 4 and more) is ignored, so
    // that entries at and beyond the count stay zero.
    void SetPassword(uint32_t n, QStringView text, uint32_t flags);
    // As SetPassword, but with the digest given (not recomputed).
    void SetEntry(uint32_t n, uint32_t flags, const FolderPwHash& digest, QStringView text);
    // Entries after n move down one place; the last used entry is zeroed.
    // n at or beyond the count is ignored.
    void RemoveEntry(uint32_t n);

private:
    bool CanWrite(uint32_t n) const { return n < FOLDER_PW_MAX_ENTRIES && n <= m_count; }

    uint32_t m_count = 0;
    std::array<FolderPwEntry, FOLDER_PW_MAX_ENTRIES> m_entries{};
};

// One element of the password export: a copy of a folder's set (all zero when
// the folder has only a legacy lock value), its legacy lock value and its path.
struct FOLDER_PW_ITEM_WITH_PATH {
    FOLDER_PW_ITEM_WITH_PATH() = default;
    FOLDER_PW_ITEM_WITH_PATH(const FOLDER_PW_ITEM_WITH_PATH&) = delete;
    FOLDER_PW_ITEM_WITH_PATH& operator=(const FOLDER_PW_ITEM_WITH_PATH&) = delete;
    ~FOLDER_PW_ITEM_WITH_PATH() { Clear(); }

    // Every field zero.
    void Clear();

    FolderPwList m_pwList;
    uint32_t m_legacyLock = 0;
    QString m_path; // at most 259 characters
};
