// The caption composer, the path and text helpers and the image lists.
// Also covers TitleBar.cpp (the caption composer) and MenuData.cpp.
#include "controls/WindowHelpers.h"
#include "controls/FrameWnd.h"
#include "controls/MenuData.h"
#include "controls/TitleBar.h"
#include "platform/AccelTable.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QResource>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A frame on which the tests drive the caption composer. Its title bar has one piece, command 138,
// and the update handler registered for that command reads mark and shown anew at each idle
// update. A test therefore changes these two members, calls OnIdleUpdate and reads windowTitle.
struct CaptionFrame : CFrameWnd {
    using CCmdTarget::AddUpdate;
    CTitleBar title;
    QString mark;
    bool shown = true;
    CaptionFrame()
    {
        // The tests keep this frame on the stack, so it must not delete itself when its window
        // goes.
        m_bAutoDelete = false;
        title.SetPieces({138});
        title.m_baseStringId = 57351;
        AddUpdate(138, [this](CCmdUI& ui) {
            ui.SetText(mark);
            // Enabled stands for shown here: a disabled piece is left out of the caption even when
            // it has text.
            ui.Enable(shown);
        });
    }
};
} // namespace

// The steps share one frame and each relies on what the step before left behind, so they can't be
// reordered. What decides a rewrite is a change in the pieces, not a difference in the window
// title.
TEST(TitleBar, CaptionFollowsThePiecesAndIsRewrittenOnlyWhenTheyChange)
{
    CaptionFrame f;
    f.setWindowTitle(QStringLiteral("framework title"));
    f.title.OnIdleUpdate(&f, false);
    // Every piece still empty: the framework's own title stands.
    EXPECT_EQ(f.windowTitle(), "framework title");

    f.mark = QStringLiteral(" *");
    f.title.OnIdleUpdate(&f, false);
    // Base text and piece are joined as they are, so the blank before the star has to come from
    // the piece itself.
    EXPECT_EQ(f.windowTitle(), LoadString(57351) + " *");

    // The pieces are the same as at the last update, so the composer leaves this foreign title
    // alone. A composer that compared against the window title would overwrite it.
    f.setWindowTitle(QStringLiteral("changed elsewhere"));
    f.title.OnIdleUpdate(&f, false);
    EXPECT_EQ(f.windowTitle(), "changed elsewhere");

    // An empty piece now counts as a change, since the last update saw " *". That is why the base
    // text is written here, while the first step, with nothing but empty pieces from the start,
    // left the title untouched.
    f.mark.clear();
    f.title.OnIdleUpdate(&f, false);
    EXPECT_EQ(f.windowTitle(), LoadString(57351));

    // A hidden piece adds nothing.
    f.mark = QStringLiteral(" *");
    // The piece has text again but is disabled, so the composed caption is the same as with the
    // empty piece: the base alone.
    f.shown = false;
    f.title.OnIdleUpdate(&f, false);
    EXPECT_EQ(f.windowTitle(), LoadString(57351));
}

// The base text has an order of sources: a string id that is not 0, then the text given to
// SetBaseText, then string 57344. The test above covers the first source, this one the other two.
TEST(TitleBar, BaseComesFromIdThenTextThenApplicationTitle)
{
    CaptionFrame f;
    f.mark = QStringLiteral("!");
    // The frame's constructor set 57351. With 0 the composer goes on to the next source.
    f.title.m_baseStringId = 0;
    f.title.SetBaseText(QStringLiteral("Base"));
    f.title.OnIdleUpdate(&f, false);
    EXPECT_EQ(f.windowTitle(), "Base!");
    CaptionFrame g;
    g.mark = QStringLiteral("!");
    g.title.m_baseStringId = 0;
    // This second frame never got a base text, so the last source is reached. Reusing the first
    // frame would find "Base" again.
    g.title.OnIdleUpdate(&g, false);
    EXPECT_EQ(g.windowTitle(), LoadString(57344) + "!");
}

TEST(PathHelpers, EditInPlace)
{
    // The three helpers share one signature, so a function pointer in the table picks the one to
    // run.
    struct Case {
        void (*fn)(QString&);
        const char* in;
        const char* out;
    };
    // A drive root such as "D:\" keeps its backslash, but a lone "\" is emptied. AddBackslash
    // leaves an empty path empty and takes a closing "/" as good enough. RemoveFileSpec drops the
    // separator along with the file name, and a bare file name leaves nothing.
    const Case cases[] = {
        {RemoveTrailingBackslash, "D:\\", "D:\\"},
        {RemoveTrailingBackslash, "D:\\Data\\", "D:\\Data"},
        {RemoveTrailingBackslash, "D:/Data/", "D:/Data"},
        {RemoveTrailingBackslash, "\\", ""},
        {RemoveTrailingBackslash, "D:\\Data", "D:\\Data"},
        {AddBackslash, "", ""},
        {AddBackslash, "D:", "D:\\"},
        {AddBackslash, "D:/Data/", "D:/Data/"},
        {RemoveFileSpec, "D:/Data/file.txt", "D:/Data"},
        {RemoveFileSpec, "D:\\Data/x\\file.txt", "D:\\Data/x"},
        {RemoveFileSpec, "file.txt", ""},
        {RemoveFileSpec, "", ""},
    };
    for (const Case& c : cases) {
        // The helpers edit their argument, so each case works on a fresh string and the table
        // entry stays usable for the failure text.
        QString p = QString::fromUtf8(c.in);
        c.fn(p);
        EXPECT_EQ(p, QString::fromUtf8(c.out)) << c.in;
    }
    // A backslash wins over a slash that comes later: in "a/b\c/d" the backslash is at 3 and the
    // last slash at 5, and the answer is 3. The slash counts when there is no backslash, as in
    // "a/b", and -1 means neither was found.
    EXPECT_EQ(FindLastSeparator(QStringLiteral("a/b\\c/d")), 3);
    EXPECT_EQ(FindLastSeparator(QStringLiteral("a/b")), 1);
    EXPECT_EQ(FindLastSeparator(QStringLiteral("ab")), -1);
}

// The format is read once and arguments are put in as plain text. An inserted "%s%n%1" is thus not
// scanned again, and it uses up no further arguments.
TEST(WindowText, OutsideTextIsNeverReadAsAFormat)
{
    QLabel label;
    // A name from outside that looks like a format stays as it is.
    SetWindowTextFmt(&label, QStringLiteral("User %s (%d%%)"), {QStringLiteral("%s%n%1"), QStringLiteral("5")});
    EXPECT_EQ(label.text(), "User %s%n%1 (5%)");
    // Numbered places pick their argument by number, counted from 1, whatever their order in the
    // format.
    SetWindowTextFmt(&label, QStringLiteral("%2-%1"), {QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(label.text(), "b-a");
    // Missing arguments give nothing rather than reading beyond the list.
    SetWindowTextFmt(&label, QStringLiteral("[%s|%ls|%3]"), {QStringLiteral("x")});
    EXPECT_EQ(label.text(), "[x||]");
    // The finished text is limited to 1023 units, so an argument of 2000 units is cut and not
    // refused.
    SetWindowTextFmt(&label, QStringLiteral("%s"), {QString(2000, QLatin1Char('x'))});
    EXPECT_EQ(label.text().size(), 1023);
}

TEST(ImageList, MissingIconsAreLeftOutAndASecondLoadAddsNothing)
{
    CImageList list;
    // No icon resource has these ids; the list is still created.
    EXPECT_FALSE(LoadIconImageList(&list, {9001, 9002, 0, 9003}, 0, 16, 16));
    EXPECT_TRUE(list.HasHandle());
    EXPECT_EQ(list.GetImageCount(), 0);
    // The same unknown id now gives true, because a list that already has its handle is accepted
    // as loaded. The request for 32 by 32 has no effect either: the size stays 16 by 16.
    EXPECT_TRUE(LoadIconImageList(&list, {9001}, 1, 32, 32));
    EXPECT_EQ(list.ImageSize(), QSize(16, 16));
}

TEST(ImageList, PicturesAreTheIconsDrawnAtTheListSize)
{
    // Icons drawn at either size; 287 is in two of the program's lists. A
    // second list of the same icons gets the same pictures.
    const std::vector<int> ids = {238, 264, 287, 272};
    for (const int size : {16, 32}) {
        SCOPED_TRACE(size);
        CImageList first;
        CImageList second;
        ASSERT_TRUE(LoadIconImageList(&first, ids, int(ids.size()), size, size));
        // None of these ids is missing, so the loader that keeps places must give the same
        // pictures at the same indexes as the one that leaves gaps out.
        ASSERT_TRUE(LoadIconImageListKeepingPlaces(&second, ids, size, size));
        // Stops here if an icon was dropped, since the loop below uses positions in ids as image
        // indexes.
        ASSERT_EQ(first.GetImageCount(), int(ids.size()));
        // A copy made before any picture was drawn draws its own.
        const CImageList copy = first;
        for (int i = 0; i < int(ids.size()); ++i) {
            SCOPED_TRACE(ids[i]);
            const QImage expected = LoadIconResource(ids[i]).pixmap(size, size).toImage();
            // Two null images compare as equal, so the reference has to be a real picture of the
            // right size before the comparisons mean something.
            ASSERT_EQ(expected.size(), QSize(size, size));
            EXPECT_EQ(first.Image(i).toImage(), expected);
            EXPECT_EQ(second.Image(i).toImage(), expected);
            EXPECT_EQ(copy.Image(i).toImage(), expected);
        }
    }
}

// Every drawn icon comes also as pictures of 16 and 32 pixels made at build
// time, and each picture is the drawing at that size, pixel for pixel.
TEST(ImageList, PicturesMadeAtBuildTimeAreTheDrawings)
{
    LoadIconResource(238); // the drawings' resources are registered
    const QStringList drawings = QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")});
    // An empty directory listing would let the loops below pass without a single check.
    ASSERT_GT(drawings.size(), 10);
    for (const QString& drawing : drawings) {
        for (const int size : {16, 32}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(drawing).arg(size).toStdString());
            // The picture's name is the drawing's base name and the size: "x.svg" at 16 is looked
            // up as "x-16.argb".
            QResource made(
                QStringLiteral(":/icons/px/%1-%2.argb").arg(QFileInfo(drawing).completeBaseName()).arg(size));
            ASSERT_TRUE(made.isValid());
            // The bytes are used straight from the resource below. Compressed data would have to
            // be unpacked first.
            ASSERT_EQ(made.compressionAlgorithm(), QResource::NoCompression);
            // Four bytes a pixel without padding or header: 16 * 16 * 4 = 1024 bytes, and 4096
            // bytes at 32.
            ASSERT_EQ(made.size(), qint64(size) * size * 4);
            // QImage does not copy this buffer, so the resource object must live as long as the
            // picture. The row length is given because the data has no padding between rows.
            const QImage picture(made.data(), size, size, size * 4, QImage::Format_ARGB32_Premultiplied);
            QImageReader reader(QStringLiteral(":/icons/") + drawing, "svg");
            // The scaled size is set before reading so that the vector drawing is rendered at that
            // size, not rendered larger and shrunk.
            reader.setScaledSize(QSize(size, size));
            const QImage drawn = reader.read();
            ASSERT_EQ(picture.size(), drawn.size());
            // The reader may hand back another pixel format, and both sides are brought to one
            // format so that the pixels are what is compared.
            EXPECT_EQ(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                      drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }
}

// A result of 0 means that the table has no command for the key. Modifiers must match as a set, so
// Alt+F4 finds nothing although Ctrl+Alt+F4 does.
TEST(AccelTable, KeysAndModifiersMatchExactly)
{
    const AccelTable& t128 = LoadAccelTable(128);
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int expected;
    };
    // Qt reports Tab with Shift as Key_Backtab, and both spellings must lead to ID_PREV_VIEW. The
    // keypad flag is not a modifier a user holds, so F5 with it still matches.
    const Case cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, ID_SWITCH_FOCUS},
        {Qt::Key_Tab, Qt::ControlModifier, ID_NEXT_VIEW},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, ID_PREV_VIEW},
        {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, ID_PREV_VIEW},
        {Qt::Key_F4, Qt::ControlModifier | Qt::AltModifier, 57665},
        {Qt::Key_F4, Qt::AltModifier, 0},
        {Qt::Key_F6, Qt::ShiftModifier, 57680},
        {Qt::Key_F5, Qt::KeypadModifier, ID_REFRESH_ALL},
        {Qt::Key_O, Qt::ControlModifier, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateAccelerator(t128, c.key, c.mods), c.expected) << c.key;
    // Key_Enter is Qt's code for the Enter key of the keypad; the main one is Key_Return.
    EXPECT_EQ(TranslateAccelerator(LoadAccelTable(130), Qt::Key_Enter, Qt::NoModifier), ID_FILTER_PROPERTIES);
    // Table 132 has a single entry, and Ctrl+Tab is not it. The command that table 128 has for
    // this key must not show through.
    EXPECT_EQ(TranslateAccelerator(LoadAccelTable(132), Qt::Key_Tab, Qt::ControlModifier), 0);
    EXPECT_EQ(LoadAccelTable(132).size(), 1u);
    // An unknown table id gives an empty table, which callers can search like any other.
    EXPECT_TRUE(LoadAccelTable(999).empty());
}

namespace {
// A dialog with marked children, one of them inside a group box, and an
// unmarked label.
struct ItemDialog {
    // Notes the types of custom events in the order they arrive, so a test can tell what was
    // delivered and how often.
    struct Recorder : QWidget {
        using QWidget::QWidget;
        std::vector<int> seen;
        bool event(QEvent* e) override
        {
            // Qt sends widgets events of its own, such as show and polish. Leaving out those below
            // QEvent::User keeps the count exact.
            if (e->type() >= QEvent::User)
                seen.push_back(e->type());
            return QWidget::event(e);
        }
    };
    // Must stay the first member: the children below take its address as their parent. They are
    // deleted with it, so the raw pointers need no clean-up.
    QWidget dialog;
    QLineEdit* edit = new QLineEdit(&dialog);
    QPushButton* button = new QPushButton(&dialog);
    QGroupBox* group = new QGroupBox(&dialog);
    // The parent is the group box, so a lookup that searched just the dialog's direct children
    // would miss this item.
    Recorder* inner = new Recorder(group);
    QLabel* plain = new QLabel(&dialog);
    ItemDialog()
    {
        SetDlgItemId(edit, 10);
        SetDlgItemId(button, 11);
        SetDlgItemId(inner, 12);
        // The tests start from a disabled button; the focus test has to enable it again.
        button->setEnabled(false);
    }
};
} // namespace

TEST(DialogItems, EnabledStateIsFalseForDisabledAndMissingItems)
{
    ItemDialog d;
    struct Case {
        int id;
        bool enabled;
    };
    // Id 0 is nobody's: the unmarked label must not answer for it.
    const Case cases[] = {{10, true}, {11, false}, {12, true}, {99, false}, {0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsDlgItemEnabled(&d.dialog, c.id), c.enabled) << c.id;
    // Refusing id 0 matters for changes even more than for questions: otherwise the unmarked label
    // would be disabled here.
    EXPECT_FALSE(EnableDlgItem(&d.dialog, 0, false));
    EXPECT_TRUE(d.plain->isEnabled());
    EXPECT_FALSE(IsDlgItemEnabled(nullptr, 10));
}

TEST(DialogItems, FocusGoesToTheItemAndAMissingItemChangesNothing)
{
    ItemDialog d;
    d.dialog.show();
    ASSERT_TRUE(FocusDlgItem(&d.dialog, 10));
    EXPECT_EQ(d.dialog.focusWidget(), d.edit);
    // The failed call must leave the focus where the previous one put it, on the edit.
    EXPECT_FALSE(FocusDlgItem(&d.dialog, 99));
    EXPECT_EQ(d.dialog.focusWidget(), d.edit);
    // A disabled widget can't take the focus, and ItemDialog starts with this button disabled.
    d.button->setEnabled(true);
    // A button's default focus policy comes from the widget style. Setting it here removes that
    // dependence.
    d.button->setFocusPolicy(Qt::StrongFocus);
    ASSERT_TRUE(FocusDlgItem(&d.dialog, 11));
    EXPECT_EQ(d.dialog.focusWidget(), d.button);
}

TEST(DialogItems, SendReachesOnlyThatItemAtOnce)
{
    ItemDialog d;
    const auto type = static_cast<QEvent::Type>(QEvent::User + 7);
    // The event lives on the stack, which is right for sending at once. A queued event would have
    // to be on the heap, as Qt's queue takes ownership of it.
    QEvent e(type);
    EXPECT_TRUE(SendToDlgItem(&d.dialog, 12, &e));
    EXPECT_EQ(d.inner->seen, std::vector<int>{type});
    EXPECT_FALSE(SendToDlgItem(&d.dialog, 99, &e));
    EXPECT_FALSE(SendToDlgItem(&d.dialog, 0, &e));
    // Still one event: the two refused sends did not fall back to another item.
    EXPECT_EQ(d.inner->seen.size(), 1u);
}

TEST(ToolTip, TextIsCutToTheRequestedBuffer)
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    struct Case {
        int code;
        QString text;
        QString expected;
    };
    // The limit is 79 units plus the terminator. With 77 letters the pair fills units 78 and 79
    // and fits; with 78 letters half of it would fall outside, so 78 units remain. In the
    // TTN_NEEDTEXTA form a character that has no place in the narrow set turns into "?".
    const Case cases[] = {
        {TTN_NEEDTEXTW, QStringLiteral("Open"), QStringLiteral("Open")},
        {TTN_NEEDTEXTW, QString(100, QLatin1Char('x')), QString(79, QLatin1Char('x'))},
        {TTN_NEEDTEXTW, QString(77, QLatin1Char('x')) + pair, QString(77, QLatin1Char('x')) + pair},
        // The 79th unit would be half a pair: the whole pair goes.
        {TTN_NEEDTEXTW, QString(78, QLatin1Char('x')) + pair, QString(78, QLatin1Char('x'))},
        {TTN_NEEDTEXTW, QString(), QString()},
        {TTN_NEEDTEXTA, QStringLiteral("Gr\u00f6\u00dfe"), QStringLiteral("Gr\u00f6\u00dfe")},
        {TTN_NEEDTEXTA, QStringLiteral("\u65e5a"), QStringLiteral("?a")},
        {TTN_NEEDTEXTA, QString(100, QChar(0xE9)), QString(79, QChar(0xE9))},
    };
    for (const Case& c : cases) {
        NMTTDISPINFO info;
        info.code = c.code;
        // Both buffers are filled with a visible letter, so a terminator that was not written
        // shows up as 'Z' in the checks below.
        std::fill(std::begin(info.szTextA), std::end(info.szTextA), 'Z');
        std::fill(std::begin(info.szText), std::end(info.szText), u'Z');
        SetToolTipText(&info, c.text);
        EXPECT_EQ(info.Text(), c.expected) << c.text.size();
        // The code decides which of the two buffers gets the text, so the terminator is looked for
        // in that one, right behind the expected text.
        if (c.code == TTN_NEEDTEXTA)
            EXPECT_EQ(info.szTextA[c.expected.size()], '\0');
        else
            EXPECT_EQ(info.szText[c.expected.size()], u'\0');
    }
}

TEST(ToolTip, TheTipIsRaisedWithoutMovingOrShowing)
{
    QWidget parent;
    auto* tip = new QLabel(&parent);
    tip->setGeometry(5, 6, 70, 20);
    tip->hide();
    auto* above = new QWidget(&parent);
    // Qt keeps siblings in stacking order, with the topmost last in children(). This makes sure
    // that the tip starts below the other widget.
    ASSERT_EQ(parent.children().last(), above);
    NMTTDISPINFO info;
    // Names the tip window that SetToolTipText is to raise.
    info.hwndFrom = tip;
    SetToolTipText(&info, QStringLiteral("Tip"));
    EXPECT_EQ(parent.children().last(), tip);
    EXPECT_EQ(tip->geometry(), QRect(5, 6, 70, 20));
    EXPECT_TRUE(tip->isHidden());
    EXPECT_EQ(info.Text(), "Tip");
}

namespace {
// Turns a tool bar into a short string, "|" for a separator and the text for a button, so that a
// whole layout is compared at once.
QString Layout(const QToolBar& bar)
{
    QString s;
    for (QAction* a : bar.actions())
        s += a->isSeparator() ? QStringLiteral("|") : a->text();
    return s;
}

// A window with a tool bar whose buttons carry commands 101 and 102, a
// separator and a button without a command.
struct BarWindow {
    QWidget window;
    QMenu commands;
    QToolBar* bar = new QToolBar(&window);
    BarWindow()
    {
        // The bar gets the very actions built for the menu, so its buttons carry the command
        // numbers by which the helpers find them.
        BuildPopup(&commands,
                   {MenuItemDef::Command(101, QStringLiteral("A")), MenuItemDef::Command(102, QStringLiteral("B"))},
                   &window);
        bar->addActions(commands.actions());
        bar->addSeparator();
        bar->addAction(QStringLiteral("C"));
        auto* layout = new QVBoxLayout(&window);
        // Margins that differ and are not 0 make a mix-up of bar, window and screen coordinates
        // visible.
        layout->setContentsMargins(7, 9, 0, 0);
        layout->addWidget(bar);
        layout->addStretch();
        window.resize(300, 120);
        window.move(100, 200);
    }
};
} // namespace

TEST(Toolbar, SeparatorsGoAtTheIndexOrAtTheEnd)
{
    struct Case {
        int index;
        int count;
        const char* layout;
    };
    // An index of -1, one equal to the number of buttons (3) and one beyond it (9) put the
    // separators at the end. A count of 0 changes nothing.
    const Case cases[] = {
        {1, 2, "A||BC"}, {0, 1, "|ABC"}, {-1, 2, "ABC||"}, {3, 1, "ABC|"}, {9, 1, "ABC|"}, {1, 0, "ABC"},
    };
    for (const Case& c : cases) {
        QToolBar bar;
        for (const char* t : {"A", "B", "C"})
            bar.addAction(QString::fromLatin1(t));
        InsertToolbarSeparators(&bar, c.index, c.count);
        EXPECT_EQ(Layout(bar), QString::fromLatin1(c.layout)) << c.index << " " << c.count;
    }
}

TEST(Toolbar, ButtonRectIsOnTheScreenAndFollowsTheWindow)
{
    BarWindow w;
    w.window.show();
    // Until the window is exposed its layout and place on the screen may not be final.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));

    QRect a, b;
    ASSERT_TRUE(GetButtonScreenRect(w.bar, 101, &a));
    ASSERT_TRUE(GetButtonScreenRect(w.bar, 102, &b));
    EXPECT_FALSE(a.isEmpty());
    EXPECT_LT(a.right(), b.left());
    const QRect barOnScreen(w.bar->mapToGlobal(QPoint(0, 0)), w.bar->size());
    EXPECT_TRUE(barOnScreen.contains(a) && barOnScreen.contains(b));
    // Screen, not bar, coordinates: the window's place and margins count.
    EXPECT_GE(a.left(), w.window.mapToGlobal(QPoint(7, 9)).x());
    EXPECT_GE(a.top(), w.window.mapToGlobal(QPoint(7, 9)).y());

    QPoint drop;
    ASSERT_TRUE(GetButtonDropPoint(w.bar, 102, &drop));
    // QRect::bottom() is the last row inside the rectangle, so the drop point lies one row below.
    // A button from row 10 with height 20 has bottom 29 and drops at 30.
    EXPECT_EQ(drop, QPoint(b.left(), b.bottom() + 1));
    EXPECT_FALSE(b.contains(drop));

    w.window.move(w.window.pos() + QPoint(30, 40));
    // Lets the move take effect before the rectangle is asked for again.
    QCoreApplication::processEvents();
    QRect moved;
    ASSERT_TRUE(GetButtonScreenRect(w.bar, 101, &moved));
    EXPECT_EQ(moved, a.translated(30, 40));
}

TEST(Toolbar, NoButtonForTheCommandLeavesTheResultAlone)
{
    BarWindow w;
    const QRect before(1, 2, 3, 4);
    // Besides an unknown command, 0 must fail too: the bar holds a separator and a button without
    // a command, and neither may answer for it.
    for (int command : {999, 0}) {
        QRect r = before;
        QPoint p(5, 6);
        EXPECT_FALSE(GetButtonScreenRect(w.bar, command, &r)) << command;
        EXPECT_FALSE(GetButtonDropPoint(w.bar, command, &p)) << command;
        EXPECT_EQ(r, before);
        EXPECT_EQ(p, QPoint(5, 6));
    }
    // A missing bar is reported before the result pointer is used, so both may be null.
    EXPECT_FALSE(GetButtonScreenRect(nullptr, 101, nullptr));
}

namespace {
// Sets a palette whose 3D colours are easy to tell apart, for one test.
struct PaletteGuard {
    // Taken before the constructor body sets the test's palette.
    QPalette saved = QApplication::palette();
    PaletteGuard()
    {
        QPalette p = saved;
        p.setColor(QPalette::Dark, QColor(1, 2, 3));
        p.setColor(QPalette::Button, QColor(4, 5, 6));
        p.setColor(QPalette::Midlight, QColor(7, 8, 9));
        QApplication::setPalette(p);
    }
    // Runs also when an ASSERT leaves the test early, so the changed palette does not leak into
    // later tests.
    ~PaletteGuard() { QApplication::setPalette(saved); }
};

// Two whole 4x2 images and two columns of a third, which is left out.
QPixmap Strip()
{
    // At a width of 4 the 10 columns give 10 / 4 = 2 images.
    QImage img(10, 2, QImage::Format_RGB32);
    img.fill(QColor(0, 200, 0));
    const QRgb first[] = {qRgb(255, 0, 255), qRgb(255, 0, 0), qRgb(128, 128, 128), qRgb(192, 192, 192)};
    for (int x = 0; x < 4; ++x)
        img.setPixel(x, 0, first[x]);
    // Column 4 of the strip is column 0 of the second image, so this light grey is found there at
    // (0, 1).
    img.setPixel(4, 1, qRgb(223, 223, 223));
    return QPixmap::fromImage(img);
}
} // namespace

TEST(ImageList, BitmapIsCutIntoImagesWithTheTransparentColourMasked)
{
    PaletteGuard palette;
    // Stands for a masked pixel. It can't clash with a real colour, as qRgb sets the alpha to 255.
    const QRgb none = 0;
    struct Case {
        QColor transparent;
        int image, x, y;
        QRgb expected;
    };
    // Three greys are replaced by palette colours: 128 by Dark, 192 by Button and 223 by Midlight.
    // With 192 as the transparent colour, pixel 3 must vanish and not turn into Button, and
    // magenta is then an ordinary colour.
    const Case cases[] = {
        {QColor(255, 0, 255), 0, 0, 0, none},
        {QColor(255, 0, 255), 0, 1, 0, qRgb(255, 0, 0)},
        {QColor(255, 0, 255), 0, 2, 0, qRgb(1, 2, 3)},
        {QColor(255, 0, 255), 0, 3, 0, qRgb(4, 5, 6)},
        {QColor(255, 0, 255), 1, 0, 1, qRgb(7, 8, 9)},
        {QColor(255, 0, 255), 1, 3, 1, qRgb(0, 200, 0)},
        // A grey transparent colour is masked before the greys are mapped.
        {QColor(192, 192, 192), 0, 3, 0, none},
        {QColor(192, 192, 192), 0, 0, 0, qRgb(255, 0, 255)},
        {QColor(0, 200, 0), 1, 3, 1, none},
    };
    for (const Case& c : cases) {
        CImageList list;
        ASSERT_TRUE(LoadBitmapImageList(&list, Strip(), c.transparent, 4, 2));
        ASSERT_EQ(list.GetImageCount(), 2);
        EXPECT_EQ(list.ImageSize(), QSize(4, 2));
        const QImage img = list.Image(c.image).toImage().convertToFormat(QImage::Format_ARGB32);
        const QRgb got = img.pixel(c.x, c.y);
        // The colour stored under a transparent pixel has no meaning, so its alpha is all that is
        // compared.
        if (c.expected == none)
            EXPECT_EQ(qAlpha(got), 0) << c.image << ":" << c.x << "," << c.y;
        else
            EXPECT_EQ(got, c.expected | 0xff000000u) << c.image << ":" << c.x << "," << c.y;
    }
}

TEST(ImageList, BitmapListIsMadeOnceAndAMissingBitmapLeavesItEmpty)
{
    CImageList list;
    // A missing bitmap gives false, but the list is created and stays empty.
    EXPECT_FALSE(LoadBitmapImageList(&list, 9001, QColor(Qt::magenta), 16, 15));
    EXPECT_TRUE(list.HasHandle());
    EXPECT_EQ(list.GetImageCount(), 0);

    CImageList full;
    ASSERT_TRUE(LoadBitmapImageList(&full, Strip(), QColor(Qt::magenta), 4, 2));
    EXPECT_TRUE(LoadBitmapImageList(&full, 9001, QColor(Qt::magenta), 16, 15));
    // Cutting the strip at width 2 would give five images. The list was made before, so it keeps
    // its two of 4 by 2.
    EXPECT_TRUE(LoadBitmapImageList(&full, Strip(), QColor(Qt::magenta), 2, 2));
    EXPECT_EQ(full.GetImageCount(), 2);
    EXPECT_EQ(full.ImageSize(), QSize(4, 2));
}
