#pragma once
// The item data of one folder-tree item: the attribute pairs of AttrItemData,
// the item's name, its kind and class bits, the legacy lock value and the
// optional password set.
#include "model/AttrItemData.h"
#include "model/FolderPwList.h"

#include <memory>

// Kind (flags & 7): the drive type of a drive item, 4 for a network location.
constexpr uint32_t FOLDER_KIND_MASK = 0x07;
constexpr uint32_t FOLDER_KIND_NETWORK = 4;
// Class bits (flags & 0xF0).
constexpr uint32_t FOLDER_CLASS_MASK = 0xF0;
constexpr uint32_t FOLDER_CLASS_ROOT = 0x10;
constexpr uint32_t FOLDER_CLASS_FILE = 0x80;

constexpr int FOLDER_NAME_MAX = 259;

class FolderItemData : public AttrItemData {
public:
    // The name is cut at 259 characters; the effective pair starts at 1,1.
    explicit FolderItemData(QString&& name = QString()) : m_name(std::move(name))
    {
        if (m_name.size() > FOLDER_NAME_MAX)
            m_name.truncate(FOLDER_NAME_MAX);
        SetEffectiveAttr(0, 1, 1);
    }
    ~FolderItemData() override;

    bool IsFolderItem() const override { return true; }
    // The base ClearAll, then ClearPasswords.
    void ClearAll() override;
    // The base byte form followed by the legacy lock value (32-bit).
    QByteArray GetData() const override;
    uint32_t SetData(const uint8_t* data, size_t size) override;
    using AttrItemData::SetData;
    // Class bits exactly 0x80.
    bool IsFile() const override { return GetClassBits() == FOLDER_CLASS_FILE; }

    const QString& GetName() const { return m_name; }
    void SetName(const QString& name);

    uint32_t GetKind() const { return GetFlags() & FOLDER_KIND_MASK; }
    void SetKind(uint32_t kind) { SetFlags((GetFlags() & ~FOLDER_KIND_MASK) | (kind & FOLDER_KIND_MASK)); }
    uint32_t GetClassBits() const { return GetFlags() & FOLDER_CLASS_MASK; }
    void SetClassBits(uint32_t bits) { SetFlags((GetFlags() & ~FOLDER_CLASS_MASK) | (bits & FOLDER_CLASS_MASK)); }

    // --- passwords
    bool HasPasswords() const { return m_extra && m_extra->m_pwList; }
    FolderPwList* GetPwList() { return m_extra ? m_extra->m_pwList.get() : nullptr; }
    const FolderPwList* GetPwList() const { return m_extra ? m_extra->m_pwList.get() : nullptr; }
    // The password set, created all zero when the folder has none.
    FolderPwList& EnsurePwList();
    // Frees the password set (wiped first) and sets the legacy lock value to 0.
    FolderItemData* ClearPasswords();
    // Only the base ClearAll: name, flags, passwords and legacy lock stay.
    void ClearAttributes() { AttrItemData::ClearAll(); }

    uint32_t GetLegacyLock() const { return m_extra ? m_extra->m_legacyLock : 0; }
    void SetLegacyLock(uint32_t value);

    // The second reserved blob: 8 zero bytes unless the legacy import filled
    // it; it is never shorter than 8 bytes.
    QByteArray GetFolderReserved() const;
    void SetFolderReserved(const QByteArray& blob);
    // Neither empty nor all zero.
    bool FolderReservedHasData() const;

private:
    // What few folders carry lives apart, so that an ordinary folder stays
    // small: a tree may hold millions of these.
    struct Extra {
        uint32_t m_legacyLock = 0;
        QByteArray m_reserved; // empty: the default 8 zero bytes
        std::unique_ptr<FolderPwList> m_pwList;
    };
    Extra& EnsureExtra();
    void DropExtraIfUnused();

    QString m_name;
    std::unique_ptr<Extra> m_extra;
};
