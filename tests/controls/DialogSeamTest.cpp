// The modal-run seam, the framework dialog and popup menus built item by item.
// Also covers ModalRunner.cpp, Dialog.cpp, IconMenu.cpp and MenuService.cpp.
#include "controls/Dialog.h"
#include "controls/IconMenu.h"
#include "controls/MenuService.h"
#include "controls/WindowHelpers.h"
#include "platform/Texts.h"
#include "support/FakeHelpService.h"
#include "support/FakeMenuService.h"
#include "support/ScriptedModalRunner.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The test dialog's own template and its edit.
constexpr int kNameDlg = 512;
constexpr int kNameEdit = 3001;

// A dialog that refuses OK while its edit is empty.
class NameDlg : public CDialog {
public:
    NameDlg() : CDialog(kNameDlg)
    {
        auto* layout = new QVBoxLayout(this);
        m_edit = new QLineEdit(this);
        // The tests reach the edit only through GetDlgItem(kNameEdit), so it must carry this id.
        SetDlgItemId(m_edit, kNameEdit);
        layout->addWidget(m_edit);
        layout->addWidget(CreateStandardButtons(true));
    }
    // Counts runs of OnInitDialog. A refused OK followed by an accepted one must still leave it at
    // 1.
    int inits = 0;
    QString name;

protected:
    bool OnInitDialog() override
    {
        ++inits;
        return true;
    }
    // Returning false refuses the OK and keeps the dialog open. The name is copied only on the
    // accepting path, so it stays empty after a refusal.
    bool OnOK() override
    {
        if (m_edit->text().isEmpty())
            return false;
        name = m_edit->text();
        return true;
    }

private:
    QLineEdit* m_edit;
};

// Gives null when the control found under the id is not a QPushButton.
QPushButton* Button(CDialog& d, int id)
{
    return qobject_cast<QPushButton*>(d.GetDlgItem(id));
}

TEST(DialogSeam, ScriptDrivesTheRealDialogAndRefusedOkKeepsItOpen)
{
    ScriptedModalRunner runner;
    // Declared after the runner it points to, so it is destroyed first.
    ScopedModalRunner scope(&runner);
    FakeHelpService help;
    ScopedHelpService helpScope(&help);
    NameDlg dlg;
    bool stayedOpen = false;
    // The script runs inside DoModal below, not here. It captures by reference, so it sees the
    // live dialog and can report through stayedOpen.
    runner.Queue([&](QDialog& d) {
        QTest::mouseClick(Button(dlg, IDOK), Qt::LeftButton); // empty: refused
        stayedOpen = d.isVisible();
        QTest::keyClick(dlg.GetDlgItem(kNameEdit), Qt::Key_F1);
        QTest::mouseClick(Button(dlg, IDHELP), Qt::LeftButton);
        QTest::keyClicks(dlg.GetDlgItem(kNameEdit), "Alice");
        QTest::mouseClick(Button(dlg, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dlg.name, "Alice");
    EXPECT_EQ(dlg.inits, 1);
    // One entry comes from F1 in the edit, the other from the Help button. Both ask for help under
    // the dialog's template number.
    EXPECT_EQ(help.DialogIds(), (std::vector<int>{kNameDlg, kNameDlg}));
    EXPECT_EQ(runner.Runs(), (std::vector<QString>{"Dlg512"}));
}

TEST(DialogSeam, NoScriptCancelsAndButtonsCarryTheirTexts)
{
    // In this mode a text shows as its number in angle brackets, so the checks do not depend on
    // wording. The setting outlives the test unless it is switched back at the end.
    SetTextTokenMode(true);
    ScriptedModalRunner runner;
    ScopedModalRunner scope(&runner);
    NameDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(Button(dlg, IDOK)->text(), "<50002>");
    EXPECT_EQ(Button(dlg, IDCANCEL)->text(), "<50003>");
    EXPECT_EQ(Button(dlg, IDHELP)->text(), "<50005>");
    SetTextTokenMode(false);
}

TEST(DialogSeam, ScriptsServeNestedDialogsInOrder)
{
    ScriptedModalRunner runner;
    ScopedModalRunner scope(&runner);
    // Neither IDOK nor IDCANCEL, so a script that never ran cannot pass the check.
    int inner = -1;
    runner.Queue([&](QDialog& outer) {
        CDialog nested(513);
        inner = nested.DoModal();
        outer.accept();
    });
    // Taken by the nested dialog, which starts while the first script is still running. Runs are
    // listed by start, so 512 comes before 513.
    runner.QueueAccept();
    CDialog outer(512);
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_EQ(inner, IDOK);
    EXPECT_EQ(runner.Runs(), (std::vector<QString>{"Dlg512", "Dlg513"}));
}

TEST(IconMenuTest, SnapshotTellsStatesIconsDefaultAndSubMenus)
{
    FakeMenuService menus;
    ScopedMenuService scope(&menus);
    IconMenu menu, sub;
    menu.CreatePopup();
    QPixmap pm(16, 16);
    pm.fill(Qt::red);
    menu.AppendItem(100, "Open", QIcon(pm), 0);
    menu.AppendSeparator();
    menu.AppendItem(101, "Grey", MF_GRAYED | MF_DISABLED);
    sub.AppendItem(102, "Checked", MF_CHECKED);
    menu.AppendSubMenu(sub, "Values");
    EXPECT_TRUE(menu.SetDefaultByID(100));
    // An unknown id is refused and leaves 100 as the default, which the snapshot confirms below.
    EXPECT_FALSE(menu.SetDefaultByID(999));
    // Two items, a separator and the submenu make four; the submenu's own item is not counted.
    EXPECT_EQ(menu.GetCount(), 4);
    // The chosen id sits in the submenu, yet Track on the parent menu returns it.
    menus.QueueChoice(102);
    EXPECT_EQ(menu.Track(QPoint(0, 0), nullptr), 102);
    const auto& shown = menus.Shown().at(0);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_TRUE(shown[0].hasIcon && shown[0].isDefault && shown[0].enabled);
    EXPECT_TRUE(shown[1].separator);
    EXPECT_FALSE(shown[2].enabled || shown[2].hasIcon || shown[2].isDefault);
    ASSERT_TRUE(shown[3].submenu);
    EXPECT_EQ(shown[3].text, "Values");
    ASSERT_EQ(shown[3].children.size(), 1u);
    EXPECT_EQ(shown[3].children[0].id, 102);
    EXPECT_TRUE(shown[3].children[0].checked);
}

} // namespace
