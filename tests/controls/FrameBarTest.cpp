// A customisable toolbar: its full list from a toolbar resource, the
// button information it gives, and the customise dialog on its real
// widgets with the notifications it sends and the layout it stores.
// Also covers ToolbarCustomizeDlg.cpp (the customise dialog) and
// ToolbarResource.cpp (the toolbar resource the full list comes from).
#include "controls/FrameBar.h"
#include "controls/FrameWnd.h"
#include "controls/ToolbarCustomizeDlg.h"
#include "controls/ToolbarResource.h"
#include "platform/ProductInfo.h"
#include "platform/RegKey.h"
#include "platform/Resource.h"
#include "support/BarTesting.h"
#include "support/DlgItem.h"
#include "support/FakeHelpService.h"
#include "support/ScriptedModalRunner.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace bartest;

namespace {
const uint16_t kFull[] = {132, 133, 134, ID_PROTECT_WIZARD, ID_PASSWORD_PROTECT, ID_RESTRICT_SELECTED, ID_SETTINGS, 0};
const uint16_t kDefault[] = {132, 133,         134,   0, ID_PROTECT_WIZARD, ID_PASSWORD_PROTECT, ID_RESTRICT_SELECTED,
                             0,   ID_SETTINGS, 0xFFFF};
const QString kValue = QStringLiteral("ToolBar");

QByteArray Stored()
{
    return RegKey(GetMyProductInfo().GetAppRootKey(), false).GetBinary(kValue);
}

// Records every notification the bar receives.
struct RecordingBar : FrameBar {
    using FrameBar::FrameBar;
    std::vector<int> codes;
    qintptr OnNotify(NMTOOLBAR* nm) override
    {
        codes.push_back(nm->code);
        return FrameBar::OnNotify(nm);
    }
};

struct Fixture {
    CFrameWnd frame;
    RecordingBar* bar;
    ScriptedModalRunner runner;
    ScopedModalRunner useRunner{&runner};
    FakeHelpService help;
    ScopedHelpService useHelp{&help};

    Fixture()
    {
        RegKey::DeleteKey(GetMyProductInfo().GetAppRootKey());
        bar = new RecordingBar(kFull, 0, nullptr, &frame);
        bar->Create(&frame, true, CBRS_TOP, 59392);
        bar->m_customHelpId = 7061;
        bar->SetupLayout(kValue, kDefault, 0);
        frame.show();
    }

    // Selects the row whose text is text in list; false when there is none.
    static bool Select(QListWidget* list, const QString& text)
    {
        const auto found = list->findItems(text, Qt::MatchExactly);
        if (found.isEmpty())
            return false;
        list->setCurrentItem(found.first());
        return true;
    }
    static void Click(QDialog& d, int id)
    {
        auto* b = DlgItem<QPushButton>(d, id);
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

std::vector<int> Codes(std::initializer_list<int> codes)
{
    return codes;
}
} // namespace

TEST(FrameBar, FullListFromTheToolbarResource)
{
    RegKey::DeleteKey(GetMyProductInfo().GetAppRootKey());
    RegisterToolbarResource(9001, {1, 16, 16, 5, 10, 0, 11, 12, 0});
    RegisterToolbarResource(9002, {1, 16, 16, 9, 10, 11}); // shorter than it says
    CFrameWnd frame;
    const uint16_t dropDown[] = {11, 0};
    auto* bar = new FrameBar(nullptr, 0, dropDown, &frame);
    bar->m_toolbarResourceId = 9001;
    bar->ApplyLayout({12, 0, 10, 11, 99});
    EXPECT_EQ(bar->CurrentLayout(), (std::vector<uint16_t>{12, 0, 10, 11}));
    TBBUTTON b;
    bar->GetButton(0, &b);
    EXPECT_EQ(b.iBitmap, 2);
    bar->GetButton(3, &b);
    EXPECT_EQ(b.fsStyle, TBSTYLE_DROPDOWN);
    // The owned list lives only while the layout is applied.
    EXPECT_EQ(bar->GetButtonCount(), 0);

    // Without a usable resource the layout yields separators only.
    bar->m_toolbarResourceId = 9002;
    bar->ApplyLayout({12, 0, 10});
    EXPECT_EQ(bar->CurrentLayout(), (std::vector<uint16_t>{0}));
    bar->LoadButtonsFromResource(9001);
    EXPECT_EQ(bar->FullList(), (std::vector<uint16_t>{10, 11, 12}));
    EXPECT_EQ(bar->FindButton(12), 2);
    EXPECT_EQ(bar->FindButton(13), -1);
}

TEST(FrameBar, ButtonInformationForTheCustomiseDialog)
{
    CFrameWnd frame;
    auto* bar = new FrameBar(kFull, 0, nullptr, &frame);
    NMTOOLBAR nm;
    nm.code = TBN_GETBUTTONINFOW;
    nm.iItem = 2;
    nm.cchText = 4; // "Apply" cut to three characters and the end
    EXPECT_EQ(bar->OnNotify(&nm), 1);
    EXPECT_EQ(nm.tbButton.idCommand, 134);
    EXPECT_EQ(nm.tbButton.iBitmap, 2);
    EXPECT_EQ(nm.tbButton.fsState, TBSTATE_ENABLED);
    EXPECT_EQ(nm.pszText, QStringLiteral("App"));
    nm.iItem = 7;
    EXPECT_EQ(bar->OnNotify(&nm), 0);
    nm.code = TBN_QUERYDELETE;
    EXPECT_EQ(bar->OnNotify(&nm), 1);
    nm.code = TBN_QUERYINSERT;
    EXPECT_EQ(bar->OnNotify(&nm), 1);
}

TEST(CustomizeDialog, RemoveAddMoveUpAndClose)
{
    Fixture f;
    f.runner.Queue([&](QDialog& d) {
        auto* available = DlgItem<QListWidget>(d, IDC_AVAILABLE_BUTTONS);
        auto* current = DlgItem<QListWidget>(d, IDC_CURRENT_BUTTONS);
        ASSERT_TRUE(available && current);
        // Only the separator is available while every button is shown.
        EXPECT_EQ(available->count(), 1);
        EXPECT_EQ(current->count(), 10); // nine places and the end
        // Remove the lock button.
        ASSERT_TRUE(Fixture::Select(current, QStringLiteral("Lock")));
        Fixture::Click(d, IDC_REMOVE_BUTTON);
        EXPECT_EQ(available->count(), 2);
        // Add it at the end.
        current->setCurrentRow(current->count() - 1);
        ASSERT_TRUE(Fixture::Select(available, QStringLiteral("Lock")));
        Fixture::Click(d, IDC_ADD_BUTTON);
        EXPECT_EQ(current->currentItem()->text(), QStringLiteral("Lock"));
        // One place up, then close.
        Fixture::Click(d, IDC_MOVE_UP);
        Fixture::Click(d, IDC_CUSTOMIZE_CLOSE);
    });
    f.bar->codes.clear();
    f.bar->Customize();
    EXPECT_EQ(f.runner.Runs(), std::vector<QString>{QStringLiteral("Dlg2100")});
    const std::vector<uint16_t> expected = {
        132, 133, 134, 0, ID_PROTECT_WIZARD, ID_RESTRICT_SELECTED, 0, ID_PASSWORD_PROTECT, ID_SETTINGS};
    EXPECT_EQ(f.bar->CurrentLayout(), expected);
    EXPECT_EQ(Stored(), LayoutBytes(expected));

    std::vector<int> sequence = {TBN_BEGINADJUST};
    for (int i = 0; i < 8; ++i)
        sequence.push_back(TBN_GETBUTTONINFOW); // seven buttons, then the end
    for (int i = 0; i < 9; ++i)
        sequence.push_back(TBN_QUERYDELETE);
    for (int code : Codes({TBN_QUERYDELETE, TBN_TOOLBARCHANGE, TBN_QUERYINSERT, TBN_TOOLBARCHANGE, TBN_QUERYINSERT,
                           TBN_TOOLBARCHANGE, TBN_ENDADJUST}))
        sequence.push_back(code);
    EXPECT_EQ(f.bar->codes, sequence);
}

TEST(CustomizeDialog, HelpAndReset)
{
    Fixture f;
    RegKey(GetMyProductInfo().GetAppRootKey()).SetBinary(kValue, LayoutBytes({132}));
    f.bar->SetupLayout(kValue, kDefault, 0);
    ASSERT_EQ(f.bar->CurrentLayout(), std::vector<uint16_t>{132});
    f.runner.Queue([&](QDialog& d) {
        auto* current = DlgItem<QListWidget>(d, IDC_CURRENT_BUTTONS);
        Fixture::Click(d, IDC_CUSTOMIZE_HELP);
        Fixture::Click(d, IDC_RESET_BUTTONS);
        EXPECT_EQ(current->count(), 10);
        // The reset deleted the stored value at once.
        EXPECT_TRUE(Stored().isEmpty());
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    f.bar->codes.clear();
    f.bar->Customize();
    ASSERT_EQ(f.help.Calls().size(), 1u);
    EXPECT_EQ(f.help.Calls()[0].first, 0x20000u + 7061u);
    EXPECT_EQ(f.help.Calls()[0].second, HELP_CONTEXT);
    EXPECT_NE(std::find(f.bar->codes.begin(), f.bar->codes.end(), TBN_CUSTHELP), f.bar->codes.end());
    EXPECT_NE(std::find(f.bar->codes.begin(), f.bar->codes.end(), TBN_RESET), f.bar->codes.end());
    EXPECT_EQ(f.bar->codes.back(), TBN_ENDADJUST);
    // Closing saves what the bar shows: the default now.
    EXPECT_EQ(f.bar->CurrentLayout(), (std::vector<uint16_t>{132, 133, 134, 0, ID_PROTECT_WIZARD, ID_PASSWORD_PROTECT,
                                                             ID_RESTRICT_SELECTED, 0, ID_SETTINGS}));
    EXPECT_EQ(Stored(), LayoutBytes(f.bar->CurrentLayout()));
}

// Which of the dialog's buttons are enabled by the place that is current in
// the bar's list: the first, a middle and the last button, the end row (a
// place to add at, nothing to move or remove), and after the edits that
// move the current place.
TEST(CustomizeDialog, ButtonsFollowTheCurrentPlace)
{
    struct Case {
        const char* what;
        std::vector<uint16_t> layout;
        int click;  // the place clicked in the bar's list
        int button; // then pressed, or 0
        int current;
        const char* enabled;
    };
    const std::vector<uint16_t> three = {132, 133, 134};
    const std::vector<Case> cases = {
        {"the first button", three, 0, 0, 0, "add remove down"},
        {"a middle button", three, 1, 0, 1, "add remove up down"},
        {"the last button", three, 2, 0, 2, "add remove up"},
        {"the end row", three, 3, 0, 3, "add"},
        {"the only button", {132}, 0, 0, 0, "add remove"},
        {"the middle moved down is last", three, 1, IDC_MOVE_DOWN, 2, "add remove up"},
        {"the middle moved up is first", three, 1, IDC_MOVE_UP, 0, "add remove down"},
        {"removing the last button leaves the end row current", three, 2, IDC_REMOVE_BUTTON, 2, "add"},
        {"removing the only button", {132}, 0, IDC_REMOVE_BUTTON, 0, "add"},
        {"adding before the first makes the new one first", three, 0, IDC_ADD_BUTTON, 0, "add remove down"},
    };
    const std::vector<std::pair<const char*, int>> buttons = {
        {"add", IDC_ADD_BUTTON}, {"remove", IDC_REMOVE_BUTTON}, {"up", IDC_MOVE_UP}, {"down", IDC_MOVE_DOWN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        RegKey(GetMyProductInfo().GetAppRootKey()).SetBinary(kValue, LayoutBytes(c.layout));
        f.bar->SetupLayout(kValue, kDefault, 0);
        ASSERT_EQ(f.bar->CurrentLayout(), c.layout);
        f.runner.Queue([&](QDialog& d) {
            auto* current = DlgItem<QListWidget>(d, IDC_CURRENT_BUTTONS);
            ASSERT_NE(current, nullptr);
            QListWidgetItem* item = current->item(c.click);
            ASSERT_NE(item, nullptr);
            QTest::mouseClick(current->viewport(), Qt::LeftButton, {}, current->visualItemRect(item).center());
            if (c.button)
                Fixture::Click(d, c.button);
            EXPECT_EQ(current->currentRow(), c.current);
            QStringList on;
            for (const auto& [name, id] : buttons)
                if (DlgItem<QPushButton>(d, id)->isEnabled())
                    on.append(QString::fromLatin1(name));
            EXPECT_EQ(on.join(u' ').toStdString(), c.enabled);
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        f.bar->Customize();
    }
}

TEST(CustomizeDialog, DoubleClickOpensItOnlyOnAnAdjustableBar)
{
    Fixture f;
    QTest::mouseDClick(f.bar->ButtonWidget(0), Qt::LeftButton);
    EXPECT_TRUE(f.runner.Runs().empty());
    f.bar->SetStyle(f.bar->GetStyle() | CCS_ADJUSTABLE);
    f.runner.QueueReject();
    QTest::mouseDClick(f.bar->ButtonWidget(0), Qt::LeftButton);
    EXPECT_EQ(f.runner.Runs().size(), 1u);
}
