// The special-folder chooser through its list: what it lists, the last choice
// preselected, OK, a double click, cancel and OK with nothing chosen.
#include "DialogTestHelpers.h"

#include "dialogs/DlgSpecFolder.h"
#include "platform/MemWinFs.h"
#include "platform/Resource.h"

#include <QListWidget>

namespace {

class DlgSpecFolderTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        m_fs.CreateStandardLayout(QStringLiteral("alice"));
    }
    // The row of the list that names path.
    static int RowOf(QListWidget& list, const QString& path)
    {
        for (int i = 0; i < list.count(); ++i)
            if (list.item(i)->text().endsWith(u'(' + path + u')'))
                return i;
        return -1;
    }
    QListWidget* List(QDialog& d) { return Item<QListWidget>(d, DlgSpecFolder::kListId); }

    MemWinFs m_fs;
    QtSpecialFolderService m_service{m_fs};
};

TEST_F(DlgSpecFolderTest, ListsTheFoldersTheFileSystemHasWithThePathShown)
{
    // A start menu this machine does not have is not offered.
    m_fs.SetSpecialFolder(CSIDL_STARTMENU, QString());
    const QString desktop = m_fs.GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
    const QString system = m_fs.GetSpecialFolderPath(CSIDL_SYSTEM);
    ASSERT_FALSE(desktop.isEmpty());
    ASSERT_FALSE(system.isEmpty());
    QStringList rows;
    m_runner.Queue([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("<%1>").arg(IDS_SPECIAL_FOLDERS));
        QListWidget* list = List(d);
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        // Nothing chosen before: the first row.
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_TRUE(list->hasFocus());
    });
    EXPECT_FALSE(m_service.ChooseSpecialFolder(nullptr, 0).has_value());
    const std::vector<DlgSpecFolder::Entry> known = DlgSpecFolder::KnownFolders(m_fs);
    ASSERT_EQ(rows.size(), qsizetype(known.size()));
    EXPECT_EQ(rows.first(), QStringLiteral("Desktop  (%1)").arg(desktop));
    EXPECT_TRUE(rows.contains(QStringLiteral("System  (%1)").arg(system))) << rows.join(u'|').toStdString();
    for (const QString& row : rows)
        EXPECT_FALSE(row.startsWith(QStringLiteral("Start menu  ("))) << row.toStdString();
    for (const DlgSpecFolder::Entry& e : known)
        EXPECT_FALSE(e.path.isEmpty()) << e.csidl;
}

TEST_F(DlgSpecFolderTest, TheLastChoiceIsPreselectedAndOkHandsBackTheSelectedRow)
{
    const QString documents = m_fs.GetSpecialFolderPath(CSIDL_PERSONAL);
    const QString windows = m_fs.GetSpecialFolderPath(CSIDL_WINDOWS);
    m_runner.Queue([&](QDialog& d) {
        QListWidget* list = List(d);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->currentRow(), RowOf(*list, documents));
        // Down to the Windows folder with the keyboard, then OK.
        const int target = RowOf(*list, windows);
        ASSERT_GT(target, list->currentRow());
        while (list->currentRow() < target)
            QTest::keyClick(list, Qt::Key_Down);
        Click(d, IDOK);
    });
    const std::optional<SpecialFolderChoice> choice = m_service.ChooseSpecialFolder(nullptr, CSIDL_PERSONAL);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->csidl, CSIDL_WINDOWS);
    EXPECT_EQ(choice->path, windows);
}

TEST_F(DlgSpecFolderTest, ADoubleClickTakesTheRow)
{
    const QString appData = m_fs.GetSpecialFolderPath(CSIDL_APPDATA);
    m_runner.Queue([&](QDialog& d) {
        QListWidget* list = List(d);
        ASSERT_NE(list, nullptr);
        const int row = RowOf(*list, appData);
        ASSERT_GE(row, 0);
        const QRect r = list->visualItemRect(list->item(row));
        // A double click as the mouse gives it: a click, then the second press.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    });
    const std::optional<SpecialFolderChoice> choice = m_service.ChooseSpecialFolder(nullptr, 0);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->csidl, CSIDL_APPDATA);
    EXPECT_EQ(choice->path, appData);
}

TEST_F(DlgSpecFolderTest, CancelAndOkWithNothingChosenHandBackNothing)
{
    // Cancel after moving the selection.
    m_runner.Queue([&](QDialog& d) {
        QTest::keyClick(List(d), Qt::Key_Down);
        Click(d, IDCANCEL);
    });
    EXPECT_FALSE(m_service.ChooseSpecialFolder(nullptr, CSIDL_DESKTOPDIRECTORY).has_value());

    // No row current: OK keeps the dialog open.
    bool stayed = false;
    m_runner.Queue([&](QDialog& d) {
        List(d)->setCurrentRow(-1);
        Click(d, IDOK);
        stayed = d.isVisible();
    });
    EXPECT_FALSE(m_service.ChooseSpecialFolder(nullptr, CSIDL_DESKTOPDIRECTORY).has_value());
    EXPECT_TRUE(stayed);

    // A file system without any special folder: an empty list, OK stays.
    MemWinFs bare;
    bare.AddDrive(u'C');
    QtSpecialFolderService service(bare);
    m_runner.Queue([&](QDialog& d) {
        EXPECT_EQ(List(d)->count(), 0);
        Click(d, IDOK);
        stayed = d.isVisible();
    });
    EXPECT_FALSE(service.ChooseSpecialFolder(nullptr, CSIDL_DESKTOPDIRECTORY).has_value());
    EXPECT_TRUE(stayed);
    EXPECT_EQ(m_runner.Runs().size(), 3u);
}

} // namespace
