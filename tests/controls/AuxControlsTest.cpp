// The check-box list, the combo box that keeps the typed text and the
// history combo box, driven through their widgets.
// Also covers CheckListCtrl.cpp, ComboBox2.cpp and HistComboBox.cpp.
#include "controls/CheckListCtrl.h"
#include "controls/ComboBox2.h"
#include "controls/HistComboBox.h"
#include "controls/WindowHelpers.h"
#include "platform/MsgService.h"
#include "platform/RegKey.h"
#include "platform/ScopedHome.h"
#include "support/FakeMsgService.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <optional>

namespace {

// ------------------------------------------------------------ check list

class CheckListTest : public ::testing::Test {
protected:
    // The parent is shown before the rows are added because the tests click at real positions,
    // which need a laid-out window. Each test starts with rows 0 to 2 and no answer set.
    void SetUp() override
    {
        m_list = new CCheckListCtrl(&m_parent);
        // The queries must carry this number in idFrom.
        SetDlgItemId(m_list, 1234);
        auto* layout = new QVBoxLayout(&m_parent);
        layout->addWidget(m_list);
        m_parent.resize(300, 200);
        m_parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
        // The last argument asks for state images; without them StateIconRect() is empty and there
        // would be nothing to click.
        m_list->Init(9999, QColor(192, 192, 192), true);
        for (const char* text : {"first", "second", "third"})
            m_list->AddItem(QString::fromLatin1(text));
        // Plays the parent. The query is copied before the answer is written, so m_queries holds
        // what the list sent, and the answer goes back through the pointer while the signal is
        // still being delivered.
        QObject::connect(m_list, &CCheckListCtrl::QueryPartialStateRequested, m_list, [this](CHECKLIST_NOTIFY* info) {
            m_queries.push_back(*info);
            if (m_answer)
                info->result = *m_answer;
        });
    }

    void ClickStateIcon(int row)
    {
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, m_list->StateIconRect(row).center());
    }

    QWidget m_parent;
    // A child of m_parent, which deletes it.
    CCheckListCtrl* m_list = nullptr;
    std::optional<int> m_answer; // none: the parent leaves the result alone
    std::vector<CHECKLIST_NOTIFY> m_queries;
};

// A click moves row 1 through a cycle: no box or unchecked goes to checked (index 5), checked to a
// partial image, and partial to unchecked (index 1). Only leaving the checked state asks the
// parent, whose answer 0, 1 or 2 picks index 2, 4 or 3. Without an answer the result is index 3,
// as for answer 2; an answer out of range, such as 7, ends at index 0 with check 0.
TEST_F(CheckListTest, AClickOnTheStateIconTogglesAsTheParentSays)
{
    struct Case {
        const char* what;
        int startIndex;
        std::optional<int> answer;
        int wantIndex;
        int wantCheck;
        bool asked;
    };
    const Case cases[] = {
        {"no box", 0, std::nullopt, 5, 1, false},
        {"unchecked", 1, std::nullopt, 5, 1, false},
        {"checked, parent answers 0", 5, 0, 2, 2, true},
        {"checked, parent answers 1", 5, 1, 4, 2, true},
        {"checked, parent answers 2", 5, 2, 3, 2, true},
        {"checked, parent does not answer", 5, std::nullopt, 3, 2, true},
        {"checked, parent answers 7", 5, 7, 0, 0, true},
        {"partly (2)", 2, std::nullopt, 1, 0, false},
        {"partly (4)", 4, std::nullopt, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_list->SetStateIndex(1, c.startIndex);
        m_answer = c.answer;
        // Cleared after the start state is set, so that only queries caused by the click are
        // counted.
        m_queries.clear();
        ClickStateIcon(1);
        // Check 0 covers both index 0 and index 1, and check 2 covers 2, 3 and 4, so the index has
        // to be compared as well.
        EXPECT_EQ(m_list->GetStateIndex(1), c.wantIndex);
        EXPECT_EQ(m_list->GetCheck(1), c.wantCheck);
        EXPECT_EQ(m_list->currentItem(), m_list->topLevelItem(1)); // selected and focused
        ASSERT_EQ(m_queries.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(m_queries[0].item, 1);
            EXPECT_EQ(m_queries[0].idFrom, 1234);
            EXPECT_EQ(m_queries[0].code, 4320);
            EXPECT_EQ(m_queries[0].hwndFrom, m_list);
        }
    }
}

TEST_F(CheckListTest, TextClicksDoNotToggleSpaceAndDoubleClicksDo)
{
    m_list->SetCheck(0, CCheckListCtrl::Unchecked);
    const QRect text = m_list->visualItemRect(m_list->topLevelItem(0));
    // Forty pixels to the right of the row's left edge is past the icon, on the text.
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, QPoint(text.left() + 40, text.center().y()));
    EXPECT_EQ(m_list->GetStateIndex(0), 1);
    EXPECT_EQ(m_list->currentItem(), m_list->topLevelItem(0));

    // Space acts on the current row, which the text click has just made row 0. The first press
    // takes it from 0 to 1, the second from 1 to 2.
    QTest::keyClick(m_list, Qt::Key_Space);
    EXPECT_EQ(m_list->GetCheck(0), 1);
    QTest::keyClick(m_list, Qt::Key_Space);
    EXPECT_EQ(m_list->GetCheck(0), 2);

    // A double click is two clicks: unchecked, checked, partly checked.
    m_list->SetCheck(2, CCheckListCtrl::Unchecked);
    const QPoint icon = m_list->StateIconRect(2).center();
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, icon);
    // Sent by hand to give exactly press, release, double click, release, the order in which Qt
    // delivers a real one. The press and the double click must each toggle once.
    QMouseEvent second(QEvent::MouseButtonDblClick, icon, m_list->viewport()->mapToGlobal(icon), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_list->viewport(), &second);
    QTest::mouseRelease(m_list->viewport(), Qt::LeftButton, {}, icon);
    EXPECT_EQ(m_list->GetCheck(2), 2);
}

TEST_F(CheckListTest, SetAllChecksAndTheColumn)
{
    m_answer = 1;
    // Returns the number of rows set. Setting partial asks the parent once for each row, and
    // answer 1 gives index 4, as it does for a click.
    EXPECT_EQ(m_list->SetAllChecks(CCheckListCtrl::Partial), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(m_list->GetStateIndex(row), 4);
    EXPECT_EQ(m_queries.size(), 3u);
    m_list->SetAllChecks(9);
    // A check value outside the known ones, here 9, leaves the row without a box instead of
    // keeping its former state.
    EXPECT_EQ(m_list->GetStateIndex(2), 0);
    // QRect::right() is the width less one, so a viewport 280 wide gives a column of 379.
    EXPECT_EQ(m_list->columnWidth(0), m_list->viewport()->rect().right() + 100);

    // Without state images there is no icon to click.
    CCheckListCtrl bare;
    bare.AddItem(QStringLiteral("x"));
    bare.Init(0, Qt::white, false);
    EXPECT_EQ(bare.GetStateImageList(), nullptr);
    EXPECT_TRUE(bare.StateIconRect(0).isEmpty());
}

// ------------------------------------------------------------ combo boxes

class RecordingAutoComplete : public AutoCompleteService {
public:
    // Only records the call, so a test can see when the combo asks for completion and with which
    // flags.
    void MySHAutoComplete(QLineEdit* edit, uint32_t flags) override { calls.push_back({edit, flags}); }
    std::vector<std::pair<QLineEdit*, uint32_t>> calls;
};

// Shared by the tests of both combo boxes. Combo must derive from CComboBox2, or at least offer
// its Command signal and functions.
template <class Combo> class ComboFixture : public ::testing::Test {
protected:
    // Leaves the window hidden, because one test looks at the combo before it is first shown. The
    // spy is attached here, so it also counts what is posted before Show().
    void SetUp() override
    {
        m_combo = new Combo(&m_parent);
        SetDlgItemId(m_combo, 3246);
        auto* layout = new QVBoxLayout(&m_parent);
        layout->addWidget(m_combo);
        m_spy.emplace(m_combo, &CComboBox2::Command);
    }
    void Show()
    {
        m_parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
        m_combo->setFocus();
    }
    QLineEdit* Edit() { return m_combo->lineEdit(); }
    // Code-99 notifications that arrived.
    int Posted()
    {
        // The notifications are posted, so events must be processed before counting. The count
        // runs from SetUp() on, which is why tests compare it with an earlier value instead of
        // zero.
        QCoreApplication::processEvents();
        int n = 0;
        // A signal counts only if it carries both the combo's id and the code of a text that was
        // set.
        for (const QList<QVariant>& args : *m_spy)
            n += args.at(0).toInt() == 3246 && args.at(1).toInt() == CComboBox2::kEditTextSet;
        return n;
    }
    // Picks an entry from the open list with the keyboard.
    void ChooseFromList(int row)
    {
        m_combo->showPopup();
        QAbstractItemView* view = m_combo->view();
        // Only moves the highlight in the list; the Return key below makes the choice.
        view->setCurrentIndex(view->model()->index(row, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    QWidget m_parent;
    Combo* m_combo = nullptr;
    // Optional because a spy can only be built once the combo exists.
    std::optional<QSignalSpy> m_spy;
};

using ComboBox2Test = ComboFixture<CComboBox2>;

TEST_F(ComboBox2Test, KeepsTheTypedTextWhileTheListMovesAndNeverJumpsToAMatch)
{
    m_combo->addItems({"abc", "abd", "xyz"});
    m_combo->setCurrentIndex(-1);
    Show();
    m_combo->SetWindowText(QString());
    // Taken after the text was set, so that what SetWindowText() posted is not charged to the
    // typing.
    const int before = Posted();
    QTest::keyClicks(Edit(), "ab");
    EXPECT_EQ(Edit()->text(), "ab"); // no inline completion to "abc"
    EXPECT_EQ(Posted(), before);     // typing posts nothing

    m_combo->showPopup();
    ASSERT_TRUE(m_combo->IsDropped());
    QAbstractItemView* view = m_combo->view();
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(Edit()->text(), "ab");
    }
    // A text set while the list is open is swallowed, and still posted.
    m_combo->setCurrentIndex(0);
    EXPECT_EQ(Edit()->text(), "ab");
    m_combo->SetWindowText(QStringLiteral("other"));
    EXPECT_EQ(Edit()->text(), "ab");
    // One for setCurrentIndex() and one for SetWindowText(). It is a lower bound, which leaves
    // room for notifications from the moves with the Down key.
    EXPECT_GE(Posted(), before + 2);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(m_combo->IsDropped());
    EXPECT_EQ(Edit()->text(), "ab");

    // Enter with a text that matches an entry but for case selects nothing.
    Edit()->clear();
    QTest::keyClicks(Edit(), "ABC");
    QTest::keyClick(Edit(), Qt::Key_Return);
    EXPECT_EQ(Edit()->text(), "ABC");
    EXPECT_EQ(m_combo->count(), 3); // nothing inserted either
}

TEST_F(ComboBox2Test, ChoosingSetsTheTextAndAnEmptiedSelectionKeepsIt)
{
    m_combo->addItems({"abc", "abd"});
    Show();
    // Row 1 is "abd"; its text is taken over with the cursor at the end, position 3.
    ChooseFromList(1);
    EXPECT_FALSE(m_combo->IsDropped());
    EXPECT_EQ(Edit()->text(), "abd");
    EXPECT_EQ(Edit()->cursorPosition(), 3);

    // The user edits, then the list empties under the selection.
    QTest::keyClick(Edit(), Qt::Key_Backspace);
    EXPECT_EQ(Edit()->text(), "ab");
    const int before = Posted();
    m_combo->ResetContent();
    // The selection is gone, but the edited "ab" stays rather than going back to "abd" or to
    // nothing. Exactly one notification is posted for it.
    EXPECT_EQ(m_combo->currentIndex(), -1);
    EXPECT_EQ(Edit()->text(), "ab");
    EXPECT_EQ(Posted(), before + 1);
    // A later empty text is a plain set.
    m_combo->SetWindowText(QString());
    // The text is held only through the reset itself; if that protection lasted longer, "ab" would
    // still be here.
    EXPECT_EQ(Edit()->text(), "");
}

TEST_F(ComboBox2Test, AutoCompleteWaitsForTheEditField)
{
    RecordingAutoComplete recorder;
    SetAutoCompleteService(&recorder);
    // Before the first Show() there is no edit field to pass on, so the flags are kept and handed
    // over when it appears.
    m_combo->SetAutoComplete(0x10000001);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(m_combo->GetEdit(), nullptr);
    Show();
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].first, Edit());
    EXPECT_EQ(recorder.calls[0].second, 0x10000001u);
    // With the edit field in place a new value goes through at once.
    m_combo->SetAutoComplete(2);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[1].second, 2u);
    // The recorder is a local object, so the service must stop pointing at it before the test
    // returns.
    SetAutoCompleteService(nullptr);
    m_combo->SetAutoComplete(3); // the program's own: nothing
}

// ------------------------------------------------------------ history

class HistComboTest : public ComboFixture<CHistComboBox> {
protected:
    // The base comes first, as it builds the combo. The fake must exist before the scope object
    // that takes its address.
    void SetUp() override
    {
        ComboFixture::SetUp();
        m_msgs.emplace();
        m_useMsgs.emplace(&*m_msgs);
    }
    // Undone in the reverse order: the fake is uninstalled before it is destroyed.
    void TearDown() override
    {
        m_useMsgs.reset();
        m_msgs.reset();
    }
    static void StoreHistory(const QStringList& items)
    {
        CSHistList list;
        list.Load(kName);
        // Runs backwards because each update puts its text on top. For "one", "two" it adds "two"
        // and then "one", which ends as "one", "two".
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            list.Update(*it, false, false);
        list.Store();
    }
    static QStringList StoredHistory()
    {
        // A new list each time, so the result is what was stored and not what the combo holds in
        // memory.
        CSHistList list;
        list.Load(kName);
        return list.Items();
    }
    QStringList Entries() const
    {
        QStringList out;
        for (int i = 0; i < m_combo->count(); ++i)
            out.append(m_combo->itemText(i));
        return out;
    }

    static inline const QString kName = QStringLiteral("TestHistory");
    ScopedHome m_home;
    std::optional<FakeMsgService> m_msgs;
    std::optional<ScopedMsgService> m_useMsgs;
};

// The clear entry needs both the flag and a history that is not empty. The newest text is put into
// the edit field, but no row is selected, so the index stays -1.
TEST_F(HistComboTest, ReloadShowsTheHistoryAndTheClearEntry)
{
    struct Case {
        QStringList stored;
        uint32_t flags;
        QStringList entries;
        QString text;
    };
    const QString clear = QString::fromLatin1(CHistComboBox::kClearItem);
    const Case cases[] = {
        {{"one", "two"}, 0x1, {"one", "two", clear}, "one"},
        {{"one", "two"}, 0x0, {"one", "two"}, "one"},
        {{}, 0x1, {}, ""},
        {{}, 0x0, {}, ""},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.join(',').toStdString() + " flags " + std::to_string(c.flags));
        // StoreHistory() loads the old list before adding to it, so without this the entries of
        // the previous case would remain.
        RegKey::DeleteKey(QStringLiteral("HKCU\\Software\\Arkenvalle\\Quorvanta\\History"));
        StoreHistory(c.stored);
        // Removes the text of the previous case, which could otherwise pass for the result of this
        // one.
        m_combo->SetWindowText(QString());
        m_combo->Init(kName, c.flags);
        EXPECT_EQ(Entries(), c.entries);
        EXPECT_EQ(Edit()->text(), c.text);
        EXPECT_EQ(m_combo->currentIndex(), -1);
    }
}

TEST_F(HistComboTest, ClearingAnsweredYesKeepsTheTypedTextInTheEmptiedHistory)
{
    StoreHistory({"one", "two"});
    m_combo->Init(kName, CHistComboBox::HCB_CLEARITEM);
    Show();
    // Init() has put "one" into the field, which has to go before typing.
    Edit()->clear();
    QTest::keyClicks(Edit(), "typed");
    // Queued first, because the question is asked and answered inside ChooseFromList().
    m_msgs->QueueAnswer(IDYES);
    // Row 2 is the clear entry, below the two stored texts.
    ChooseFromList(2);
    ASSERT_EQ(m_msgs->Requests().size(), 1u);
    const MsgRequest& asked = m_msgs->Requests()[0];
    EXPECT_EQ(asked.text, QString::fromLatin1(CHistComboBox::kClearPrompt));
    EXPECT_EQ(asked.style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(asked.owner, &m_parent);
    EXPECT_EQ(Edit()->text(), "typed");
    // The old entries are gone, and the text still in the field becomes the only one.
    EXPECT_EQ(StoredHistory(), (QStringList{"typed"}));
}

// With HCB_NOCLEAR added the entry is still listed, but choosing it does not even ask; the
// question comes only in the first pass.
TEST_F(HistComboTest, ClearingAnsweredNoOrNotOfferedChangesNothing)
{
    for (uint32_t flags : {uint32_t(CHistComboBox::HCB_CLEARITEM),
                           uint32_t(CHistComboBox::HCB_CLEARITEM | CHistComboBox::HCB_NOCLEAR)}) {
        SCOPED_TRACE(flags);
        // The requests are counted for each pass, so those of the pass before must go.
        m_msgs->Clear();
        StoreHistory({"one", "two"});
        m_combo->Init(kName, flags);
        Show();
        Edit()->clear();
        QTest::keyClicks(Edit(), "typed");
        m_msgs->QueueAnswer(IDNO);
        ChooseFromList(2);
        EXPECT_EQ(m_msgs->Requests().size(), flags & CHistComboBox::HCB_NOCLEAR ? 0u : 1u);
        EXPECT_EQ(Edit()->text(), "typed"); // the clear entry never shows there
        EXPECT_EQ(StoredHistory(), (QStringList{"one", "two"}));
        EXPECT_EQ(m_combo->count(), 3);
    }
}

TEST_F(HistComboTest, DeleteRemovesOneEntryPerPressAndStoresIt)
{
    StoreHistory({"a", "b", "c"});
    m_combo->Init(kName, CHistComboBox::HCB_CLEARITEM | CHistComboBox::HCB_DELETEKEY);
    Show();
    m_combo->showPopup();
    QAbstractItemView* view = m_combo->view();
    // Row 1 is "b", which leaves "a" and "c".
    view->setCurrentIndex(view->model()->index(1, 0));
    QTest::keyPress(view, Qt::Key_Delete);
    EXPECT_EQ(StoredHistory(), (QStringList{"a", "c"}));
    QTest::keyRelease(view, Qt::Key_Delete);
    // By now "c" has moved up to row 1, so a deletion on the release as well would have removed it
    // too.
    EXPECT_EQ(StoredHistory(), (QStringList{"a", "c"}));
    EXPECT_EQ(m_combo->count(), 3); // a, c and the clear entry
    EXPECT_TRUE(m_combo->IsDropped());

    // On the clear entry: nothing.
    view->setCurrentIndex(view->model()->index(2, 0));
    // Row 2 is the clear entry now that "b" is gone; it is no history text and must survive the
    // key.
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(StoredHistory(), (QStringList{"a", "c"}));
    EXPECT_EQ(m_combo->count(), 3);

    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(StoredHistory(), (QStringList{"c"}));
    m_combo->hidePopup();

    // Without the flag, or with the list closed, Delete edits the text.
    Edit()->setText(QStringLiteral("xy"));
    Edit()->setCursorPosition(0);
    // With the list closed the key goes to the edit field: at position 0 it removes "x" and leaves
    // the history alone.
    QTest::keyClick(Edit(), Qt::Key_Delete);
    EXPECT_EQ(Edit()->text(), "y");
    EXPECT_EQ(StoredHistory(), (QStringList{"c"}));
}

TEST_F(HistComboTest, ChoosingPostsEnterWithItsFlagAndSaveHistoryStoresTheText)
{
    // Counts Return keys that reach the combo itself and lets them pass. The Return from
    // ChooseFromList() goes to the list's view, so only one that the combo is sent after a choice
    // is counted.
    struct KeySpy : QObject {
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return)
                ++returns;
            return false;
        }
        int returns = 0;
    };
    StoreHistory({"one", "two"});
    for (uint32_t flags : {0u, uint32_t(CHistComboBox::HCB_ENTERONSELECT)}) {
        SCOPED_TRACE(flags);
        m_combo->Init(kName, flags);
        Show();
        KeySpy spy;
        m_combo->installEventFilter(&spy);
        ChooseFromList(1);
        EXPECT_EQ(Edit()->text(), "two");
        EXPECT_EQ(spy.returns, flags ? 1 : 0);
        m_combo->removeEventFilter(&spy);
    }
    // The chosen or typed text goes to the top of the stored history.
    m_combo->SaveHistory();
    // "two" was stored already, so it moves to the top and does not appear twice.
    EXPECT_EQ(StoredHistory(), (QStringList{"two", "one"}));
    Edit()->setText(QStringLiteral("three"));
    m_combo->SaveHistory();
    EXPECT_EQ(StoredHistory(), (QStringList{"three", "two", "one"}));
    QString text;
    // The return value is the length of the text, 5 for "three".
    EXPECT_EQ(m_combo->GetText(text), 5);
    EXPECT_EQ(text, "three");

    // The extended interface: Down opens the list.
    QTest::keyClick(Edit(), Qt::Key_Down);
    EXPECT_TRUE(m_combo->IsDropped());
    m_combo->hidePopup();
}

} // namespace
