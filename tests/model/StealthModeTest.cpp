// Stealth mode's traces and how hiding them changes the Default user's
// visibility through the attribute guards.
#include "CheckFixture.h"

#include "model/StealthMode.h"

using namespace checktest;

namespace {

const QString kDocs = QStringLiteral("C:\\ProgramData\\Arkenvalle\\Quorvanta");
// BuildStealthTraceList is not given the shortcut paths; it works them out from the special
// folders of m_fs. These constants therefore have to agree with the folders the memory disk
// reports, or the expected lists no longer match.
const QString kDesktopLink = QStringLiteral("C:\\Users\\Admin\\Desktop\\Quorvanta.lnk");
const QString kStartLink =
    QStringLiteral("C:\\Users\\Admin\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Quorvanta.lnk");
const QString kPrograms =
    QStringLiteral("C:\\Users\\Admin\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Quorvanta");
const QString kCommonDesktopLink = QStringLiteral("C:\\Users\\Public\\Desktop\\Quorvanta.lnk");
const QString kCommonStartLink = QStringLiteral("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Quorvanta.lnk");
const QString kCommonPrograms = QStringLiteral("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Quorvanta");

class StealthTest : public CheckFixture {
protected:
    void SetUp() override
    {
        CheckFixture::SetUp();
        m_fs.AddFolder(kDocs);
    }
    StealthTraceSources Sources(bool nt = true) const { return {kHome, kDocs, kWorking, nt}; }
    void AddAllShortcuts()
    {
        for (const QString& f : {kDesktopLink, kStartLink, kCommonDesktopLink, kCommonStartLink})
            m_fs.AddFile(f);
        m_fs.AddFolder(kPrograms);
        m_fs.AddFolder(kCommonPrograms);
    }
    // A path without a tree item gives 0xFF, so a missing item cannot pass for one with visibility
    // 0 or 3.
    uint8_t DefaultVisibility(const QString& path)
    {
        FolderNode* item = m_tree.FindItemByPath(path, false);
        return item ? FolderTree::GetItemData(item)->GetUserAttrOrDefault(0).m_visibility : 0xFF;
    }
};

TEST_F(StealthTest, WithoutShortcutsOnlyTheThreeFolders)
{
    EXPECT_EQ(BuildStealthTraceList(m_fs, Sources()), (QStringList{kHome, kDocs, kWorking}));
}

TEST_F(StealthTest, ShortcutsInTheirOrderAndTheCommonOnesOnlyOnNT)
{
    AddAllShortcuts();
    // A shortcut named like a folder, or a folder named like a shortcut,
    // does not count.
    m_fs.AddFolder(QStringLiteral("C:\\Users\\Public\\Desktop\\Quorvanta.lnk\\x"));
    EXPECT_EQ(BuildStealthTraceList(m_fs, Sources()),
              (QStringList{kHome, kDocs, kWorking, kDesktopLink, kStartLink, kPrograms, kCommonDesktopLink,
                           kCommonStartLink, kCommonPrograms}));
    // With nt false the list ends after the user's own shortcuts: six entries instead of nine,
    // although the common ones are still on the disk.
    EXPECT_EQ(BuildStealthTraceList(m_fs, Sources(false)),
              (QStringList{kHome, kDocs, kWorking, kDesktopLink, kStartLink, kPrograms}));
}

TEST_F(StealthTest, FolderThatCannotBeFoundIsSkippedNotListedEmpty)
{
    AddAllShortcuts();
    // An empty special folder drops only the entry built from it. kPrograms stays in the expected
    // list although its path lies below the Start Menu, so it must not be derived from
    // CSIDL_STARTMENU. With the cleared working folder, nine possible entries become seven.
    m_fs.SetSpecialFolder(CSIDL_STARTMENU, QString());
    StealthTraceSources sources = Sources();
    sources.workingFolder.clear(); // the core could not tell it
    EXPECT_EQ(
        BuildStealthTraceList(m_fs, sources),
        (QStringList{kHome, kDocs, kDesktopLink, kPrograms, kCommonDesktopLink, kCommonStartLink, kCommonPrograms}));
}

TEST_F(StealthTest, HideSetsDefaultVisibilityHiddenAndShowPutsItBack)
{
    AddAllShortcuts();
    const QStringList traces = BuildStealthTraceList(m_fs, Sources());
    // Hiding the program's own folder is advised against; the answer goes on.
    m_advisor.answers.assign(8, 1);
    std::vector<FolderNode*> selected;
    // The callback runs once for each item that was set, so its count has to equal both the return
    // value and the nine traces.
    const int set = ApplyStealth(m_tree, m_attrs, m_fs, traces, true, [&](FolderNode* i) { selected.push_back(i); });
    EXPECT_EQ(set, traces.size());
    EXPECT_EQ(selected.size(), size_t(traces.size()));
    for (const QString& path : traces)
        EXPECT_EQ(DefaultVisibility(path), 3) << path.toStdString();
    // The shortcut files became file items of the tree.
    FolderNode* link = m_tree.FindItemByPath(kDesktopLink, false);
    // The check must stop the test here, as the next line reads the item's data.
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(FolderTree::GetItemData(link)->IsFile());
    EXPECT_TRUE(m_host.m_modified);

    // Showing needs no callback. It writes visibility 0 to the same paths and again counts each
    // one it set.
    EXPECT_EQ(ApplyStealth(m_tree, m_attrs, m_fs, traces, false), traces.size());
    for (const QString& path : traces)
        EXPECT_EQ(DefaultVisibility(path), 0) << path.toStdString();
}

TEST_F(StealthTest, RefusedOrMissingPathIsSkippedTheOthersStillSet)
{
    // Hiding the program's own folder asks the advisor; no answer refuses.
    const QStringList traces{kHome, QStringLiteral("C:\\Vault\\Inner"), QStringLiteral("Q:\\Nowhere"), kWorking};
    // The lookup with true puts the item into the tree before its visibility is read, so
    // homeBefore is a real value to compare with and not the 0xFF of a missing item.
    m_tree.FindItemByPath(kHome, true);
    const uint8_t homeBefore = DefaultVisibility(kHome);
    // Of four paths the refused home folder and the one on the missing drive Q: drop out, which
    // leaves a count of 2. kWorking stands last in the list to show that the walk goes on after
    // both failures.
    EXPECT_EQ(ApplyStealth(m_tree, m_attrs, m_fs, traces, true), 2);
    EXPECT_EQ(DefaultVisibility(kHome), homeBefore);
    EXPECT_EQ(DefaultVisibility(QStringLiteral("C:\\Vault\\Inner")), 3);
    EXPECT_EQ(DefaultVisibility(kWorking), 3);
    // A path that cannot be resolved must not leave a half-made item behind.
    EXPECT_EQ(m_tree.FindItemByPath(QStringLiteral("Q:\\Nowhere"), false), nullptr);
    EXPECT_FALSE(m_advisor.calls.empty());
}

} // namespace
