// The caption composer, the path and text helpers and the image lists.
#include "controls/WindowHelpers.h"
#include "controls/FrameWnd.h"
#include "controls/TitleBar.h"
#include "platform/AccelTable.h"
#include "platform/Texts.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {
struct CaptionFrame : CFrameWnd {
    using CCmdTarget::AddUpdate;
    CTitleBar title;
    QString mark;
    bool shown = true;
    CaptionFrame()
    {
        m_bAutoDelete = false;
        title.SetPieces({138});
        title.m_baseStringId = 57351;
        AddUpdate(138, [this](CCmdUI& ui) {
            ui.SetText(mark);
            ui.Enable(shown);
        });
    }
};
} // namespace

TEST(TitleBar, CaptionFollowsThePiecesAndIsRewrittenOnlyWhenTheyChange)
{
    CaptionFrame f;
    f.setWindowTitle(QStringLiteral("framework title"));
    f.title.OnIdleUpdate(&f, false);
    // Every piece still empty: the framework's own title stands.
    EXPECT_EQ(f.windowTitle(), "framework title");

    f.mark = QStringLiteral(" *");
    f.title.OnIdleUpdate(&f, false);
    EXPECT_EQ(f.windowTitle(), LoadString(57351) + " *");

    f.setWindowTitle(QStringLiteral("changed elsewhere"));
    f.title.OnIdleUpdate(&f, false);
    EXPECT_EQ(f.windowTitle(), "changed elsewhere");

    f.mark.clear();
    f.title.OnIdleUpdate(&f, false);
    EXPECT_EQ(f.windowTitle(), LoadString(57351));

    // A hidden piece adds nothing.
    f.mark = QStringLiteral(" *");
    f.shown = false;
    f.title.OnIdleUpdate(&f, false);
    EXPECT_EQ(f.windowTitle(), LoadString(57351));
}

TEST(TitleBar, BaseComesFromIdThenTextThenApplicationTitle)
{
    CaptionFrame f;
    f.mark = QStringLiteral("!");
    f.title.m_baseStringId = 0;
    f.title.SetBaseText(QStringLiteral("Base"));
    f.title.OnIdleUpdate(&f, false);
    EXPECT_EQ(f.windowTitle(), "Base!");
    CaptionFrame g;
    g.mark = QStringLiteral("!");
    g.title.m_baseStringId = 0;
    g.title.OnIdleUpdate(&g, false);
    EXPECT_EQ(g.windowTitle(), LoadString(57344) + "!");
}

TEST(PathHelpers, EditInPlace)
{
    struct Case {
        void (*fn)(QString&);
        const char* in;
        const char* out;
    };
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
        QString p = QString::fromUtf8(c.in);
        c.fn(p);
        EXPECT_EQ(p, QString::fromUtf8(c.out)) << c.in;
    }
    EXPECT_EQ(FindLastSeparator(QStringLiteral("a/b\\c/d")), 3);
    EXPECT_EQ(FindLastSeparator(QStringLiteral("a/b")), 1);
    EXPECT_EQ(FindLastSeparator(QStringLiteral("ab")), -1);
}

TEST(WindowText, OutsideTextIsNeverReadAsAFormat)
{
    QLabel label;
    // A name from outside that looks like a format stays as it is.
    SetWindowTextFmt(&label, QStringLiteral("User %s (%d%%)"), {QStringLiteral("%s%n%1"), QStringLiteral("5")});
    EXPECT_EQ(label.text(), "User %s%n%1 (5%)");
    SetWindowTextFmt(&label, QStringLiteral("%2-%1"), {QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(label.text(), "b-a");
    // Missing arguments give nothing rather than reading beyond the list.
    SetWindowTextFmt(&label, QStringLiteral("[%s|%ls|%3]"), {QStringLiteral("x")});
    EXPECT_EQ(label.text(), "[x||]");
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
    EXPECT_TRUE(LoadIconImageList(&list, {9001}, 1, 32, 32));
    EXPECT_EQ(list.ImageSize(), QSize(16, 16));
}

TEST(AccelTable, KeysAndModifiersMatchExactly)
{
    const AccelTable& t128 = LoadAccelTable(128);
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int expected;
    };
    const Case cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, 32876},
        {Qt::Key_Tab, Qt::ControlModifier, 32874},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 32875},
        {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 32875},
        {Qt::Key_F4, Qt::ControlModifier | Qt::AltModifier, 57665},
        {Qt::Key_F4, Qt::AltModifier, 0},
        {Qt::Key_F6, Qt::ShiftModifier, 57680},
        {Qt::Key_F5, Qt::KeypadModifier, 34505},
        {Qt::Key_O, Qt::ControlModifier, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateAccelerator(t128, c.key, c.mods), c.expected) << c.key;
    EXPECT_EQ(TranslateAccelerator(LoadAccelTable(130), Qt::Key_Enter, Qt::NoModifier), 34404);
    EXPECT_EQ(TranslateAccelerator(LoadAccelTable(132), Qt::Key_Tab, Qt::ControlModifier), 0);
    EXPECT_EQ(LoadAccelTable(132).size(), 1u);
    EXPECT_TRUE(LoadAccelTable(999).empty());
}
