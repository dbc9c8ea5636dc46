// The filters view in the running program: the real frame, view, dialog and
// configuration document over an in-memory drive C:, with alice (id 1)
// current. A filter is made through the properties dialog, renamed in
// place, moved with the keyboard, restricted through its state icon's
// popup, saved and compiled into alice's rule file, and read back.
// Also covers MainFrameFilters.cpp (the filters view's frame host).
#include "ProgramFixture.h"
#include "controls/MenuService.h"
#include "controls/WindowHelpers.h"
#include "platform/Resource.h"
#include "support/DlgItem.h"
#include "support/FakeMenuService.h"
#include "support/ScriptedModalRunner.h"
#include "views/AdminViewFilters.h"
#include "views/FilterListModel.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

namespace {

// Posted work that posts more (a command that posts the next).
void RunAllPostedWork()
{
    for (int i = 0; i < 3; ++i)
        RunPostedWork();
}

struct Program : ProgramOn<MemWinFs> {
    FakeMenuService menus;
    ScopedMenuService useMenus{&menus};
    ScriptedModalRunner dialogs;
    ScopedModalRunner useDialogs{&dialogs};

    Program() : ProgramOn<MemWinFs>(false, {}, [](MemWinFs& mem) { mem.CreateStandardLayout(QStringLiteral("alice")); })
    {
    }
    CAdminViewFilters* View() const { return Frame()->GetFiltersView(); }
    FilterList& Filters() const { return Settings().m_filters; }
    QTreeView* List() const { return View()->ListCtrl(); }
    QString Name(int row) const { return View()->Model()->index(row, 0).data().toString(); }
    int Access(int row) const { return View()->Model()->index(row, 0).data(FilterListModel::AccessRole).toInt(); }
    QStringList Names() const
    {
        QStringList out;
        for (int i = 0; i < View()->GetRowCount(); ++i)
            out << Name(i);
        return out;
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(List(), Qt::Key(key), mods);
        RunAllPostedWork();
    }
    bool FilterMenuOnTheBar() const
    {
        const QMenu* filter = Frame()->FilterMenu();
        return filter && Frame()->menuBar()->actions().contains(filter->menuAction());
    }
};

// The dialog's seven "..." buttons each get a text through the editor.
void FillFilterDialog(ScriptedModalRunner& runner, QDialog& dlg, const QStringList& texts)
{
    for (int i = 0; i < 7; ++i) {
        runner.Queue([text = texts[i]](QDialog& editor) {
            editor.findChild<QPlainTextEdit*>(QStringLiteral("text"))->setPlainText(text);
            QTest::mouseClick(DlgItem<QAbstractButton>(editor, IDOK), Qt::LeftButton);
        });
        QTest::mouseClick(qobject_cast<QAbstractButton*>(GetDlgItem(&dlg, IDC_FILTER_FILES_BUTTON + i)),
                          Qt::LeftButton);
    }
    QTest::mouseClick(qobject_cast<QAbstractButton*>(GetDlgItem(&dlg, 1)), Qt::LeftButton);
}

TEST(FiltersEndToEnd, NewRenameMoveRestrictSaveBuildAndReopen)
{
    Program p;
    ASSERT_TRUE(p.Start());
    RunAllPostedWork();
    ASSERT_NE(p.View(), nullptr);
    // A new configuration: the built-in filters, modified.
    EXPECT_TRUE(p.Frame()->FiltersState()->m_setUpDone);
    EXPECT_EQ(p.View()->GetRowCount(), int(p.Filters().BuiltInList().size()));
    ASSERT_GE(p.View()->GetRowCount(), 3);
    EXPECT_TRUE(p.Doc()->IsModified());
    for (int c = 0; c < 8; ++c)
        EXPECT_GT(p.List()->header()->sectionSize(c), 0) << c;

    p.Frame()->Settings()->m_users.AppendUser(1, QStringLiteral("alice"));
    p.Frame()->SelectUser(1);
    EXPECT_FALSE(p.FilterMenuOnTheBar());
    EXPECT_EQ(RunCommand(*p.Frame(), ID_VIEW_FILTERS), CmdResult::Ran);
    EXPECT_EQ(p.Frame()->ViewMode(), 3);
    EXPECT_TRUE(p.FilterMenuOnTheBar());
    p.Frame()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.Frame()));

    // Row 2, then Insert: the dialog's texts make a new row 2, selected,
    // with its name open for editing.
    const QStringList lists = {"*.exe",
                               "setup.exe",
                               "C:\\Tools",
                               "C:\\Tools\\Keep",
                               "C:\\Tools\\run.exe",
                               "C:\\Tools\\safe.exe",
                               "No tools for alice"};
    const QStringList before = p.Names();
    p.View()->SelectRow(2);
    p.dialogs.Queue([&](QDialog& dlg) { FillFilterDialog(p.dialogs, dlg, lists); });
    p.Key(Qt::Key_Insert);
    ASSERT_EQ(p.dialogs.Runs().size(), 8u);
    EXPECT_EQ(p.dialogs.Runs()[0], "Dlg514");
    ASSERT_EQ(p.View()->GetRowCount(), before.size() + 1);
    EXPECT_EQ(p.View()->GetSelectedRow(), 2);
    EXPECT_EQ(p.Name(3), before[2]);
    ASSERT_TRUE(p.View()->IsEditingLabel());
    QLineEdit* editor = p.List()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Block tools"));
    QTest::keyClick(editor, Qt::Key_Return);
    RunAllPostedWork();
    EXPECT_FALSE(p.View()->IsEditingLabel());
    EXPECT_EQ(p.Name(2), "Block tools");

    // Ctrl+Up: row 1.
    p.Key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(p.Name(1), "Block tools");
    EXPECT_EQ(p.View()->GetSelectedRow(), 1);

    // Its state icon: the access popup alone; no access.
    const QRect cell = p.List()->visualRect(p.View()->Model()->index(1, 0));
    p.menus.QueueChoice(ID_ACCESS_NONE);
    QTest::mouseClick(p.List()->viewport(), Qt::RightButton, Qt::NoModifier,
                      QPoint(cell.left() + 9, cell.center().y()));
    RunAllPostedWork();
    ASSERT_EQ(p.menus.Shown().size(), 1u);
    EXPECT_EQ(p.menus.Shown()[0].size(), 5u);
    EXPECT_EQ(p.menus.Shown()[0][4].id, ID_ACCESS_NONE);
    EXPECT_EQ(p.Access(1), 3);
    EXPECT_TRUE(p.msgs.Requests().empty());

    // The state icon follows the current user.
    p.Frame()->SelectUser(0);
    EXPECT_EQ(p.Access(1), 0);
    p.Frame()->SelectUser(1);
    EXPECT_EQ(p.Access(1), 3);

    // Save: the configuration holds the filter, the build writes it into
    // alice's rule file.
    EXPECT_EQ(RunCommand(*p.Frame(), ID_FILE_SAVE), CmdResult::Ran);
    RunAllPostedWork();
    EXPECT_FALSE(p.Doc()->IsModified());
    const QString doc = p.DocText();
    const qsizetype at = doc.indexOf(QStringLiteral("Name=\"Block tools\""));
    ASSERT_GE(at, 0) << doc.toStdString();
    const qsizetype itemStart = doc.lastIndexOf(QStringLiteral("<Item"), at);
    const qsizetype itemEnd = doc.indexOf(QStringLiteral("</Item>"), at);
    const QString item = doc.mid(itemStart, itemEnd - itemStart);
    EXPECT_TRUE(item.contains(QStringLiteral("Attr=\"0,0;1:3,0\""))) << item.toStdString();
    const char* fields[] = {"ApplyToFiles",    "ExcludeFiles",    "ApplyToFolders", "ExcludeFolders",
                            "ApplyToPrograms", "ExcludePrograms", "Comment"};
    for (int i = 0; i < 7; ++i) {
        const QString element = QStringLiteral("<%1>%2</%1>").arg(QLatin1String(fields[i]), lists[i]);
        EXPECT_TRUE(item.contains(element)) << fields[i] << " in " << item.toStdString();
    }
    // The filter comes before the one it was moved above.
    EXPECT_LT(at, doc.indexOf(QStringLiteral("Std=\"1\"")));

    const auto rules = p.ReadRules(QStringLiteral("alice.QVD"));
    ASSERT_TRUE(rules.has_value());
    ASSERT_EQ(rules->m_filters.size(), 1u);
    EXPECT_EQ(rules->m_filters[0].m_access, 3);
    ASSERT_EQ(rules->m_filters[0].m_fields.size(), 6u);
    // ExcludePrograms, ApplyToPrograms, ExcludeFolders, ApplyToFolders,
    // ExcludeFiles, ApplyToFiles.
    EXPECT_EQ(rules->m_filters[0].m_fields[5].join(u'|').toLower(), "*.exe");
    EXPECT_EQ(rules->m_filters[0].m_fields[4].join(u'|').toLower(), "setup.exe");
    EXPECT_EQ(rules->m_filters[0].m_fields[3].join(u'|').toLower(), "c:\\tools");

    // Read back: the same rows, the first one selected.
    const QStringList saved = p.Names();
    p.View()->SelectRow(4);
    ASSERT_TRUE(p.Doc()->OnOpenDocument(kDocPath));
    RunAllPostedWork();
    EXPECT_EQ(p.Names(), saved);
    EXPECT_EQ(p.View()->GetSelectedRow(), 0);
    EXPECT_EQ(p.Filters().GetRowItemData(1)->FormatAttrText(), "0,0;1:3,0");

    // Closing keeps the column widths for the next filters view the frame makes.
    p.List()->header()->resizeSection(3, 321);
    p.Frame()->PrepareClose();
    EXPECT_EQ(p.Frame()->FiltersState()->m_columnWidths[3], 321);
}

} // namespace
