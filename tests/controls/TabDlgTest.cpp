// The tabbed page dialog: switching, refusals, keys, titles and OK.
#include "controls/TabDlg.h"
#include "controls/WindowHelpers.h"
#include "platform/Resource.h"
#include "support/FakeMsgService.h"
#include "support/ScriptedModalRunner.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A page with a check box and an hours edit (0..32000), and a switch that
// makes it refuse to be left.
class TestPage : public CPropertyPage {
public:
    // Control ids are built from the page id: page 1 has box 11 and edit 12, page 2 has 21 and 22.
    // DoDataExchange repeats the same sums, so change both together.
    TestPage(int id, const QString& title) : CPropertyPage(id)
    {
        setWindowTitle(title);
        auto* l = new QVBoxLayout(this);
        box = new QCheckBox("box", this);
        SetDlgItemId(box, id * 10 + 1);
        edit = new QLineEdit(this);
        SetDlgItemId(edit, id * 10 + 2);
        l->addWidget(box);
        l->addWidget(edit);
    }
    QCheckBox* box;
    QLineEdit* edit;
    bool checked = false;
    // A valid start value, so a page that a test leaves alone passes its range check.
    int hours = 5;
    bool refuseLeave = false;
    int oks = 0;

    // When refusing, the base class is not called at all, so the refusal comes without any
    // message.
    bool OnKillActive() override { return !refuseLeave && CPropertyPage::OnKillActive(); }
    // Counts the calls, so tests can tell whether OK was applied to the pages.
    void OnOK() override { ++oks; }

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Check(dx, GetDlgId() * 10 + 1, checked);
        DDX_Text(dx, GetDlgId() * 10 + 2, hours);
        // Checks the value the line above has just exchanged, so it has to stay after it.
        DDV_MinMaxInt(dx, GetDlgId() * 10 + 2, hours, 0, 32000);
    }
};

struct Fixture {
    FakeMsgService msgs;
    ScopedMsgService msgScope{&msgs};
    ScriptedModalRunner runner;
    ScopedModalRunner runScope{&runner};
    // The pages are declared before the dialog, which is given their addresses, so they are
    // destroyed after it. The 50-character title is there to be cut to 39.
    TestPage a{1, "First"}, b{2, QString(50, 'x')}, c{3, "Third"};
    CTabDlg dlg{IDD_SETTINGS, IDC_SETTINGS_TABS};
    Fixture()
    {
        dlg.AddPage(&a);
        dlg.AddPage(&b);
        dlg.AddPage(&c);
    }
    CTabSheet& sheet() { return dlg.GetSheet(); }
};

void Key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(w, k, m);
}

TEST(TabDlg, CtrlKeysWrapAroundAndTitlesAreCut)
{
    Fixture f;
    std::vector<int> seen;
    f.runner.Queue([&](QDialog&) {
        // The keys go to a control inside the page and not to the sheet, as they would in use, so
        // the sheet has to pick them up from there.
        QWidget* focus = f.a.box;
        Key(focus, Qt::Key_Tab, Qt::ControlModifier);
        seen.push_back(f.sheet().GetActiveIndex());
        Key(f.b.box, Qt::Key_PageDown, Qt::ControlModifier);
        seen.push_back(f.sheet().GetActiveIndex());
        Key(f.c.box, Qt::Key_Tab, Qt::ControlModifier); // last -> first
        seen.push_back(f.sheet().GetActiveIndex());
        Key(f.a.box, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); // first -> last
        seen.push_back(f.sheet().GetActiveIndex());
        Key(f.c.box, Qt::Key_PageUp, Qt::ControlModifier);
        seen.push_back(f.sheet().GetActiveIndex());
    });
    // The queued function ends without accepting, and the run then counts as cancelled.
    EXPECT_EQ(f.dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 2, 1}));
    EXPECT_EQ(f.sheet().tabText(1), QString(39, 'x'));
    EXPECT_EQ(f.dlg.m_nActiveIndex, 1); // Cancel records the page too
}

TEST(TabDlg, TabMovesBetweenStripPageAndButtons)
{
    Fixture f;
    // The focus has to be read while the dialog is open, so it is stored here and compared after
    // the run.
    QWidget *afterStrip = nullptr, *afterLast = nullptr, *backFromFirst = nullptr, *backFromOk = nullptr;
    f.runner.Queue([&](QDialog& d) {
        QWidget* ok = GetDlgItem(&d, IDOK);
        f.sheet().tabBar()->setFocus();
        Key(f.sheet().tabBar(), Qt::Key_Tab);
        afterStrip = QApplication::focusWidget();
        f.a.edit->setFocus();
        Key(f.a.edit, Qt::Key_Tab);
        afterLast = QApplication::focusWidget();
        f.a.box->setFocus();
        Key(f.a.box, Qt::Key_Backtab, Qt::ShiftModifier);
        backFromFirst = QApplication::focusWidget();
        ok->setFocus();
        Key(ok, Qt::Key_Backtab, Qt::ShiftModifier);
        backFromOk = QApplication::focusWidget();
    });
    f.dlg.DoModal();
    EXPECT_EQ(afterStrip, f.a.box);
    EXPECT_EQ(afterLast, GetDlgItem(&f.dlg, IDOK));
    EXPECT_EQ(backFromFirst, f.sheet().tabBar());
    EXPECT_EQ(backFromOk, f.a.edit);
}

TEST(TabDlg, RefusingPageKeepsItsTabAndOkAppliesNothing)
{
    Fixture f;
    int triedTab = -1;
    bool open = false;
    f.runner.Queue([&](QDialog& d) {
        f.a.refuseLeave = true;
        // Changes the tab bar directly, as a click would. The sheet has to ask the page and set
        // the bar back, so index 0 is expected.
        f.sheet().tabBar()->setCurrentIndex(2);
        triedTab = f.sheet().currentIndex();
        QTest::mouseClick(GetDlgItem(&d, IDOK), Qt::LeftButton);
        // Read inside the run, since the dialog is closed afterwards in any case.
        open = d.isVisible();
    });
    EXPECT_EQ(f.dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(triedTab, 0);
    EXPECT_TRUE(open);
    EXPECT_EQ(f.a.oks + f.b.oks + f.c.oks, 0);
}

TEST(TabDlg, OkTakesEveryPageActiveLastAndStoresTheActiveIndex)
{
    Fixture f;
    // Set before DoModal, this chooses the page to open with; the run writes the final index back.
    f.dlg.m_nActiveIndex = 2;
    f.runner.Queue([&](QDialog& d) {
        // Aims at the box near the left edge. The widget may be stretched across the page, and a
        // click at its centre could miss both box and label.
        QTest::mouseClick(f.c.box, Qt::LeftButton, {}, QPoint(6, f.c.box->height() / 2));
        QTest::mouseClick(GetDlgItem(&d, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(f.dlg.DoModal(), IDOK);
    EXPECT_TRUE(f.c.checked);
    EXPECT_EQ(f.dlg.m_nActiveIndex, 2);
    EXPECT_EQ(f.a.oks + f.b.oks + f.c.oks, 3);
}

TEST(TabDlg, BadNumberOnAnotherPageMakesItActiveAndKeepsTheDialog)
{
    Fixture f;
    bool open = false;
    QWidget* focus = nullptr;
    f.runner.Queue([&](QDialog& d) {
        // 40000 is above the limit of 32000, on a page that is not showing. OK has to check it as
        // well, bring it to the front and put the focus into the edit.
        f.b.edit->setText("40000"); // page 1, not shown
        QTest::mouseClick(GetDlgItem(&d, IDOK), Qt::LeftButton);
        open = d.isVisible();
        focus = QApplication::focusWidget();
    });
    f.dlg.DoModal();
    EXPECT_TRUE(open);
    EXPECT_EQ(f.sheet().GetActiveIndex(), 1);
    EXPECT_EQ(focus, f.b.edit);
    ASSERT_EQ(f.msgs.Requests().size(), 1u);
    EXPECT_EQ(f.msgs.Requests()[0].textId, 61714);
    EXPECT_EQ(f.msgs.Requests()[0].args, (QStringList{"0", "32000"}));
    // One bad page holds back OnOK on the others too, so nothing is half applied.
    EXPECT_EQ(f.a.oks + f.b.oks + f.c.oks, 0);
}

TEST(TabDlg, TextThatIsNoNumberGivesTheIntegerMessage)
{
    Fixture f;
    f.runner.Queue([&](QDialog& d) {
        f.a.edit->setText("abc");
        QTest::mouseClick(GetDlgItem(&d, IDOK), Qt::LeftButton);
    });
    f.dlg.DoModal();
    // Exactly one message: text that cannot be read as a number does not go on to the range check
    // and its 61714.
    ASSERT_EQ(f.msgs.Requests().size(), 1u);
    EXPECT_EQ(f.msgs.Requests()[0].textId, 61712);
}

TEST(TabSheet, SetActivePageOutOfRangeAndRemovePage)
{
    CTabSheet sheet;
    TestPage a{1, "A"}, b{2, "B"};
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    EXPECT_EQ(sheet.GetActivePage(), &a);
    sheet.CreatePages();
    // Refused, and the active page stays as it was.
    EXPECT_FALSE(sheet.SetActivePage(5));
    EXPECT_TRUE(sheet.SetActivePage(1));
    // Page 1 is the active one, so removing it has to make the remaining page active.
    sheet.RemovePage(1);
    EXPECT_EQ(sheet.GetActivePage(), &a);
    EXPECT_EQ(sheet.GetPageCount(), 1);
}

} // namespace
