/*
 * Drives a CHTMLListCtrl in a window that is really shown, using synthetic mouse, key, wheel and
 * paint events, and checks the state it reports and what its parent hears. The fixture puts a
 * 300x200 list into a Parent of the same size; Parent logs notifications and link commands in
 * arrival order, while CountingList and PaintCounter count row draws and viewport paints. A test
 * typically adds rows, runs the event loop so that layout and pending paints are done, clears the
 * logs or counters, acts, and then compares. The expected notification sequences are exact, so
 * swapping two notifications in the control breaks a test just as losing one does.
 */
#include "controls/HTMLListCtrl.h"
#include "platform/CmdTarget.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <utility>
#include <vector>

namespace {

// Both the list's control id and the base of its link commands: the tests look up links under kId
// and kId + 1, that is 155 and 156.
constexpr int kId = 155;

// The parent: records the notifications (code, row id or -1) and the
// commands that reach it.
class Parent : public QWidget, public CHTMLListOwner, public CCmdTarget {
public:
    Parent()
    {
        // The range is wider than the two links in use, so a command with a wrong but nearby id is
        // logged too and shows up in the comparison.
        AddCommandRange(kId, kId + 9, [this](int id) { commands.push_back(id); });
        resize(300, 200);
    }
    void OnHTMLListNotify(const HTMLLIST_NOTIFY& n) override
    {
        EXPECT_EQ(n.idFrom, kId);
        // The id is copied out during the call because a deleted row no longer exists when the
        // test compares. A null item, as sent for a click below the last row, is logged as -1.
        notes.emplace_back(n.code, n.item ? n.item->id : -1);
        if (n.code == HTMLLIST_ITEMDELETING)
            deletedData.push_back(n.item->data);
    }
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const auto& n : notes)
            codes.push_back(n.first);
        return codes;
    }
    // Pairs of (code, row id). Tests clear this after their set-up, since selecting and deleting
    // rows add entries as well.
    std::vector<std::pair<int, int>> notes;
    std::vector<int> commands;
    std::vector<void*> deletedData;
};

// Counts the rows drawn.
class CountingList : public CHTMLListCtrl {
public:
    using CHTMLListCtrl::CHTMLListCtrl;
    // Runs on until a test sets it back to 0, so reset it just before the action to be measured.
    int drawn = 0;

protected:
    void DrawItem(QPainter* painter, const QRect& rect, HTMLLIST_ITEM* item, bool selected) override
    {
        ++drawn;
        // The base class still draws the row, so the tests that grab the viewport see the real
        // picture.
        CHTMLListCtrl::DrawItem(painter, rect, item, selected);
    }
};

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // False passes the event on to the viewport; true would swallow the paint that is being
        // counted.
        return false;
    }
};

QPixmap CheckBitmap()
{
    // Two 16x16 images on magenta: an empty black box and a box with a
    // filled centre.
    QPixmap bitmap(32, 16);
    // The list treats magenta as transparent, so whatever the boxes do not cover shows the row's
    // background.
    bitmap.fill(QColor(255, 0, 255));
    QPainter p(&bitmap);
    p.setPen(Qt::black);
    p.drawRect(1, 1, 13, 13);
    // The second image starts at x = 16, so its box begins at 16 + 1 = 17. The filled centre at 20
    // to 27 is columns 4 to 11 of that image, inside the outline at 1 and 14.
    p.drawRect(17, 1, 13, 13);
    p.fillRect(20, 4, 8, 8, Qt::black);
    return bitmap;
}

class HTMLListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = new CountingList(CheckBitmap());
        list->Create(&parent, QRect(0, 0, 300, 200), kId);
        parent.show();
        // Paint events reach only an exposed window, so without this wait the paint counts would
        // depend on the window system's timing. The event loop then runs once more to use up the
        // first paints.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        QCoreApplication::processEvents();
    }
    QWidget* vp() { return list->viewport(); }
    void Fill(int n)
    {
        // Each row has two lines and two links. The number in the text restarts at 0 with each
        // call, so it equals the row's id only when the list was empty before.
        for (int i = 0; i < n; ++i)
            list->AddItem(QStringLiteral("<a>row %1</a><br>second line <A1>link</A1>").arg(i));
        QCoreApplication::processEvents();
    }
    // The id must exist: GetItemRect gives null for an unknown one. The point is in viewport
    // coordinates and moves when the list scrolls.
    QPoint RowPoint(int id, int dx = 150) { return QPoint(dx, list->GetItemRect(id)->center().y()); }

    Parent parent;
    CountingList* list = nullptr;
};

TEST_F(HTMLListCtrlTest, EmptyListPaintsWhite)
{
    const QImage image = vp()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
}

TEST_F(HTMLListCtrlTest, KeysOnAnEmptyListSelectNothing)
{
    list->setFocus();
    for (const Qt::Key key : {Qt::Key_Home, Qt::Key_Up, Qt::Key_End, Qt::Key_Down, Qt::Key_PageDown}) {
        QTest::keyClick(list, key);
        EXPECT_EQ(list->GetCurSel(), -1) << key;
    }
    EXPECT_TRUE(parent.notes.empty());
    // A row added afterwards is not selected by a stale index.
    Fill(1);
    EXPECT_EQ(list->GetCurSel(), -1);
}

TEST_F(HTMLListCtrlTest, AddingBelowTheVisibleAreaRepaintsNothing)
{
    PaintCounter counter;
    vp()->installEventFilter(&counter);
    list->AddItem(QStringLiteral("<a>first</a>"));
    QCoreApplication::processEvents();
    // At least one, not exactly one, because Qt may merge or split updates.
    EXPECT_GE(counter.paints, 1) << "the first row repaints";

    Fill(12);
    // The next row proves something only if it starts below the viewport, so the rows must already
    // be taller than it.
    ASSERT_GT(list->TotalHeight(), vp()->height());
    counter.paints = 0;
    list->drawn = 0;
    list->AddItem(QStringLiteral("<a>far below</a>"));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(list->drawn, 0);

    // After DeleteAllItems the first row starts at the top and repaints.
    list->DeleteAllItems();
    QCoreApplication::processEvents();
    counter.paints = 0;
    EXPECT_EQ(list->AddItem(QStringLiteral("again")), 0);
    // The id and the top both restart at 0, which shows that neither the count nor the layout
    // height survives DeleteAllItems.
    EXPECT_EQ(list->GetItemRect(0)->top(), 0);
    QCoreApplication::processEvents();
    EXPECT_GE(counter.paints, 1);
}

TEST_F(HTMLListCtrlTest, PaintsOnlyTheRowsThatMeetTheExposedArea)
{
    Fill(30);
    list->drawn = 0;
    vp()->repaint();
    const int page = list->drawn;
    EXPECT_GT(page, 0);
    // Thirty rows exist, but the viewport is only 200 pixels high; drawing them all would give 30
    // here.
    EXPECT_LT(page, 10);
    list->drawn = 0;
    // One pixel is taken off at the top and the bottom so that the exposed area cannot touch rows
    // 0 and 2.
    vp()->repaint(list->GetItemRect(1)->adjusted(0, 1, 0, -1));
    EXPECT_EQ(list->drawn, 1);
}

TEST_F(HTMLListCtrlTest, HiddenRowsKeepTheirIdButTakeNoHeight)
{
    Fill(3);
    const int rowHeight = list->GetItemRect(0)->height();
    const QPoint second = RowPoint(1);
    list->SetItemVisible(1, false);
    int index = -5;
    // The flag counts at once: the hidden row cannot be hit.
    EXPECT_EQ(list->HitTest(second, &index), nullptr);
    EXPECT_EQ(index, -1);
    // SetItemVisible changes the flag, but the heights follow only with the layout: three rows
    // become 2 * rowHeight here.
    list->Relayout();
    EXPECT_EQ(list->TotalHeight(), 2 * rowHeight);
    QCoreApplication::processEvents();
    // Row 2 now sits where row 1 was, and keeps its id and index.
    HTMLLIST_ITEM* hit = list->HitTest(second, &index);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->id, 2);
    EXPECT_EQ(index, 2);
    QTest::mouseClick(vp(), Qt::LeftButton, {}, second);
    EXPECT_EQ(list->GetCurSel(), 2);
}

TEST_F(HTMLListCtrlTest, CheckBoxClickSendsFiveThenOne)
{
    list->SetListStyle(CHTMLListCtrl::Checkboxes);
    Fill(2);
    const QRect row = *list->GetItemRect(1);
    // The image starts 3 pixels in from the left and 8 above the row's middle, so this hits column
    // 7 and row 7 of its 16x16 pixels, near the centre of the box.
    const QPoint box(row.left() + 3 + 7, row.top() + row.height() / 2 - 1);
    QTest::mouseClick(vp(), Qt::LeftButton, {}, box);
    EXPECT_TRUE(list->GetItemCheck(1));
    // The 5 for the toggled box comes after the 2 and before the 1, so the check state has changed
    // by the time the selection is reported. The click at x = 250 further down misses the box and
    // gives the same sequence without the 5.
    EXPECT_EQ(parent.notes, (std::vector<std::pair<int, int>>{{2, 1}, {5, 1}, {1, 1}, {3, 1}}));
    parent.notes.clear();
    QTest::mouseClick(vp(), Qt::LeftButton, {}, RowPoint(0, 250));
    EXPECT_FALSE(list->GetItemCheck(0));
    EXPECT_EQ(parent.Codes(), (std::vector<int>{2, 1, 3}));
    // Space toggles the selected row's box.
    parent.notes.clear();
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(list->GetItemCheck(0));
    EXPECT_EQ(parent.notes, (std::vector<std::pair<int, int>>{{5, 0}}));

    // Magenta is transparent; the box itself is drawn (the selection's grey
    // shows while the list has not the focus).
    list->SetCurSel(-1);
    list->clearFocus();
    const QImage image = vp()->grab().toImage();
    const QRect r0 = *list->GetItemRect(0);
    const int top = r0.top() + r0.height() / 2 - 8;
    // SetCurSel(-1) is refused, so row 0 is still selected. Pixel (15, 15) of the image lies
    // outside the outline, is magenta in the bitmap, and so shows the selection colour.
    EXPECT_EQ(image.pixelColor(r0.left() + 3 + 15, top + 15), QColor::fromRgb(CHTMLListCtrl::kSelectionColour));
    // Pixel (1, 5) lies on the left edge of the outline, which runs from 1 to 14.
    EXPECT_EQ(image.pixelColor(r0.left() + 3 + 1, top + 5), QColor(Qt::black));
}

TEST_F(HTMLListCtrlTest, LeftReleaseOverALinkRunsItsCommandAfterOneAndThree)
{
    Fill(2);
    const QRect link = list->GetLinkRect(1, kId + 1);
    ASSERT_FALSE(link.isEmpty());
    QTest::mouseClick(vp(), Qt::LeftButton, {}, link.center());
    EXPECT_EQ(parent.Codes(), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(parent.commands, (std::vector<int>{kId + 1}));
    EXPECT_EQ(list->GetCurSel(), 1);

    parent.notes.clear();
    parent.commands.clear();
    QTest::mouseClick(vp(), Qt::RightButton, {}, list->GetLinkRect(0, kId).center());
    // The right button selects the row as the left one does, but with 6 and 7 in place of 2 and 3,
    // and it runs no link command.
    EXPECT_EQ(parent.notes, (std::vector<std::pair<int, int>>{{6, 0}, {1, 0}, {7, 0}}));
    EXPECT_TRUE(parent.commands.empty());

    // Beside the link: selection only.
    parent.commands.clear();
    // Same height as the link but far to its right, so the row is hit and the link is not.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(290, link.center().y()));
    EXPECT_TRUE(parent.commands.empty());
}

TEST_F(HTMLListCtrlTest, HoverShowsTheHandAndLeavingClearsIt)
{
    Fill(1);
    const QRect link = list->GetLinkRect(0, kId);
    QTest::mouseMove(vp(), link.center());
    EXPECT_EQ(list->HoveredCommand(), kId);
    EXPECT_EQ(vp()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(vp(), QPoint(290, 190));
    EXPECT_EQ(list->HoveredCommand(), 0);
    EXPECT_EQ(vp()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(vp(), link.center());
    // Moving the pointer within the viewport cannot produce a Leave event, so one is sent by hand.
    // A hovered command of 0 means no link.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(vp(), &leave);
    EXPECT_EQ(list->HoveredCommand(), 0);
}

TEST_F(HTMLListCtrlTest, ClickBelowTheLastRowClearsTheSelection)
{
    Fill(2);
    list->SetCurSel(1);
    parent.notes.clear();
    PaintCounter counter;
    vp()->installEventFilter(&counter);
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(100, 195));
    EXPECT_EQ(list->GetCurSel(), -1);
    // Clearing the selection is reported with the same 2, 1, 3 as a click on a row, but without an
    // item, so a handler must expect null there.
    EXPECT_EQ(parent.notes, (std::vector<std::pair<int, int>>{{2, -1}, {1, -1}, {3, -1}}));
    QCoreApplication::processEvents();
    EXPECT_GE(counter.paints, 1);
}

TEST_F(HTMLListCtrlTest, LineAndPageScrollsMoveFiftyPixelsAndWheelStepsForty)
{
    Fill(40);
    QScrollBar* bar = list->verticalScrollBar();
    // Leaves room for the steps below, so that only the cases meant to hit an end are clamped.
    ASSERT_GT(bar->maximum(), 300);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(list->ScrollPos(), 50);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(list->ScrollPos(), 100);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(list->ScrollPos(), 0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(list->ScrollPos(), 0);
    bar->setValue(bar->maximum() - 20);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // 20 pixels before the end a step of 50 would overshoot by 30, so it stops at the maximum.
    EXPECT_EQ(list->ScrollPos(), bar->maximum());

    const auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(50, 50), vp()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(vp(), &e);
        return list->ScrollPos();
    };
    bar->setValue(100);
    // Only the sign of the delta counts, and a step is always 40: -120 takes 100 to 140, -1 takes
    // it to 180, 0 counts as upwards and gives 140, and 240 is still one step, to 100.
    EXPECT_EQ(wheel(-120), 140);
    EXPECT_EQ(wheel(-1), 180);
    EXPECT_EQ(wheel(0), 140);
    EXPECT_EQ(wheel(240), 100);
    bar->setValue(30);
    // 30 - 40 would be negative and is clamped to 0, which also leaves the bar at the top for the
    // next check.
    EXPECT_EQ(wheel(120), 0);

    // Scrolling moves the rows' rectangles with the picture.
    const int top = list->GetItemRect(5)->top();
    bar->setValue(50);
    EXPECT_EQ(list->GetItemRect(5)->top(), top - 50);
}

TEST_F(HTMLListCtrlTest, KeysMoveTheSelectionAndKeepItVisible)
{
    Fill(20);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->GetCurSel(), 19) << "Down without a selection takes the last row";
    EXPECT_EQ(list->ScrollPos(), list->verticalScrollBar()->maximum());
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(list->ScrollPos(), 0);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->GetCurSel(), 0);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->GetCurSel(), 19);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->GetCurSel(), 18);

    // Page Down from the top: the row a page below the selected one.
    QTest::keyClick(list, Qt::Key_Home);
    const int rowHeight = list->GetItemRect(0)->height();
    QTest::keyClick(list, Qt::Key_PageDown);
    const int page = vp()->height();
    // The row under the point one page below the middle of row 0. With rows of 38 and a page of
    // 200 this is (19 + 200) / 38 = 5; row 5 starts at 190, so the scroll position ends at 190 and
    // not at 200.
    const int target = (rowHeight / 2 + page) / rowHeight;
    EXPECT_EQ(list->GetCurSel(), target);
    // Scrolled by the page, then back as far as the new row's top needs.
    EXPECT_EQ(list->ScrollPos(), std::min(page, target * rowHeight));
    QTest::keyClick(list, Qt::Key_PageUp);
    EXPECT_EQ(list->ScrollPos(), 0);
    EXPECT_EQ(list->GetCurSel(), 0);

    // SetCurSel refuses an index outside the list.
    parent.notes.clear();
    // With 20 rows the last index is 19, so 20 is the first one refused. A refusal sends no
    // notification.
    EXPECT_FALSE(list->SetCurSel(20));
    EXPECT_FALSE(list->SetCurSel(-1));
    EXPECT_TRUE(parent.notes.empty());
    EXPECT_TRUE(list->SetCurSel(10));
    EXPECT_EQ(parent.notes, (std::vector<std::pair<int, int>>{{1, 10}}));
    const QRect r = *list->GetItemRect(10);
    EXPECT_GE(r.top(), 0);
    EXPECT_LE(r.bottom(), vp()->height());
}

TEST_F(HTMLListCtrlTest, DeletingKeepsTheSelectionOnItsRow)
{
    Fill(5);
    // The values are never read; the addresses mark the rows, so a row can be recognised after its
    // id has changed.
    int data[5] = {};
    for (int i = 0; i < 5; ++i)
        list->SetItemData(i, &data[i]);
    list->SetCurSel(3);
    parent.notes.clear();
    EXPECT_TRUE(list->DeleteItem(1));
    // The selected index drops from 3 to 2, but no selection notification is sent because the
    // selected row is the same one.
    EXPECT_EQ(parent.notes, (std::vector<std::pair<int, int>>{{8, 1}}));
    EXPECT_EQ(parent.deletedData, (std::vector<void*>{&data[1]}));
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(list->GetItemData(list->GetCurSel()), &data[3]);
    // Ids stay positions.
    EXPECT_EQ(list->FindItem(3)->id, 3);
    EXPECT_EQ(list->GetItemData(3), &data[4]);
    // The rows left carry data 0, 2, 3 and 4 under ids 0 to 3. Deleting id 3 removes the row after
    // the selection, which stays at 2; deleting id 2 then removes the selected row itself, which
    // clears it.
    EXPECT_TRUE(list->DeleteItem(3));
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_TRUE(list->DeleteItem(2));
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_FALSE(list->DeleteItem(7));
    EXPECT_EQ(list->GetItemCount(), 2);

    parent.deletedData.clear();
    list->DeleteAllItems();
    EXPECT_EQ(parent.deletedData, (std::vector<void*>{&data[0], &data[2]}));
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->TotalHeight(), 0);
}

TEST_F(HTMLListCtrlTest, UnknownIdsAreIgnored)
{
    Fill(1);
    EXPECT_EQ(list->GetItemData(3), nullptr);
    EXPECT_EQ(list->GetItemText(-1), QString());
    EXPECT_EQ(list->GetItemImage(9), 0);
    EXPECT_FALSE(list->GetItemCheck(9));
    EXPECT_EQ(list->GetItemRect(9), nullptr);
    EXPECT_EQ(list->FindItem(1), nullptr);
    // The setters must drop an unknown id silently; row 0 is read afterwards to show that the text
    // did not land there.
    list->SetItemText(4, QStringLiteral("x"), true);
    list->SetItemCheck(4, true);
    EXPECT_EQ(list->GetItemText(0), QStringLiteral("<a>row 0</a><br>second line <A1>link</A1>"));
}

TEST_F(HTMLListCtrlTest, ResizeRemeasuresTheRows)
{
    list->AddItem(QStringLiteral("a row of several words that wraps when the list is made narrow enough"));
    QCoreApplication::processEvents();
    const int wide = list->FindItem(0)->height;
    list->resize(90, 200);
    QCoreApplication::processEvents();
    EXPECT_GT(list->FindItem(0)->height, wide);
    // With true as the last argument the height is already new when the call returns; no Relayout
    // or event loop is needed in between.
    list->SetItemText(0, QStringLiteral("short"), true);
    EXPECT_LT(list->FindItem(0)->height, wide);
    // A fixed height is never measured.
    list->AddItem(QStringLiteral("fixed"), -1, 77);
    list->Relayout();
    EXPECT_EQ(list->FindItem(1)->height, 77);
}

TEST_F(HTMLListCtrlTest, DestroyingTheListFreesEveryRowThroughTheParent)
{
    Fill(3);
    int data = 0;
    list->SetItemData(2, &data);
    // The list is deleted while the parent is still whole, because it reports its rows from its
    // destructor and the handler writes into the parent's logs.
    delete list;
    list = nullptr;
    EXPECT_EQ(parent.Codes(), (std::vector<int>{8, 8, 8}));
    EXPECT_EQ(parent.deletedData.back(), &data);
}

} // namespace
