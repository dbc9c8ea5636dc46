/*
 * Config keeps the inputs of a RuleFileCompiler together, and its helpers change them as a test
 * needs. The tree is the source of the paths: a node is inserted first, then its path is read back
 * and put on the memory disk, so the two agree. Compile makes a new compiler on each call, so
 * changes made after one call count in the next.
 */
#pragma once
// A small configuration for the rule-file tests: an in-memory drive C:, a
// folder tree over it, filters, trusted lists and users.
#include "model/FilterList.h"
#include "model/FolderTree.h"
#include "model/RuleFileCompiler.h"
#include "model/RuleFileServices.h"
#include "model/TrustedLists.h"
#include "model/UserList.h"
#include "platform/MemWinFs.h"
#include "support/FolderTreeTestAccess.h"

#include <memory>

namespace rulefixture {

struct Config {
    MemWinFs m_fs;
    std::unique_ptr<FolderTree> m_tree;
    FilterList m_filters;
    TrustedLists m_trusted;
    UserList m_users;
    RuleFileServices m_services{m_fs, QStringLiteral("C:\\Program Files\\Quorvanta")};

    Config()
    {
        // The drive goes in before the tree is made and reset, so both steps already find it on
        // the disk.
        m_fs.AddDrive(u'C', DRIVE_FIXED);
        m_tree = std::make_unique<FolderTree>(m_fs, nullptr, &m_users);
        m_tree->ResetTree(nullptr);
        // Nothing to say unless a test adds it.
        m_trusted.m_programs.clear();
        m_trusted.m_users.clear();
        m_trusted.m_trustedNotListed = 1;
    }

    FolderNode* Drive(int i = 0) const { return m_tree->GetRootItem()->Child(i); }
    // A folder item, also created on the disk when it is below a drive.
    FolderNode* Add(FolderNode* parent, const QString& name)
    {
        FolderNode* item = m_tree->InsertFolderItem(parent, FolderInsertPos::AtLast(), name);
        const QString path = m_tree->GetItemPath(item);
        // C:\Docs passes and goes on the disk; a bare C: has only two characters and stays in the
        // tree alone. The length test also guards the reading of index 1.
        if (path.size() > 2 && path[1] == u':')
            m_fs.AddFolder(path);
        return item;
    }
    FolderNode* AddFile(FolderNode* parent, const QString& name)
    {
        FolderNode* item = m_tree->InsertFileItem(parent, FolderInsertPos::AtLast(), name);
        m_fs.AddFile(m_tree->GetItemPath(item));
        return item;
    }
    static void Lock(FolderNode* item, std::initializer_list<uint32_t> flags)
    {
        FolderPwList& set = EditData(item).EnsurePwList();
        uint32_t n = 0;
        for (uint32_t f : flags) {
            FolderPwHash digest{};
            // Entry 0 gets a digest filled with 0x10, entry 1 one filled with 0x11, so
            // neighbouring entries differ in the result.
            digest.fill(uint8_t(0x10 + n));
            set.SetEntry(n++, f, digest, QStringView());
        }
    }
    int AddFilter(const FilterTexts& texts, uint8_t access, uint16_t user = 0)
    {
        auto data = std::make_unique<FilterItemData>();
        data->SetUserAttr(user, access, 0);
        return m_filters.AppendRow(std::move(data), texts);
    }

    RuleFileCompiler Compiler() { return RuleFileCompiler(*m_tree, m_filters, m_trusted, m_services); }
    RuleWords Compile(uint16_t user, QStringList* networkLocked = nullptr)
    {
        RuleFileCompiler c = Compiler();
        // A build without a result comes back as an empty array, just like an empty block.
        std::optional<RuleWords> words = c.BuildDataBlock(user, networkLocked);
        return words ? *words : RuleWords();
    }
};

} // namespace rulefixture
