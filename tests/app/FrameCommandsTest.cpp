// The main frame's commands on the whole program: the selection's password
// and unrestrict commands by view, stealth mode, deactivate-and-exit, the
// network-location forwarding and the names dropped on the window.
// Also covers MainFrameCommands.cpp and dialogs/DlgStealth.cpp.
#include "CommandRun.h"

#include "controls/ModalRunner.h"
#include "controls/StatusBar.h"
#include "controls/WindowHelpers.h"
#include "model/StealthMode.h"
#include "platform/Resource.h"
#include "platform/WinPath.h"
#include "support/FolderTreeTestAccess.h"
#include "views/AdminViewLocked.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QEnterEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

namespace {

// Each test builds its own FrameRun, so folders, messages and wizard requests from one never reach
// another.
struct FrameRun : CommandRun {
    // The folder is made in the file system first, then looked up in the tree. The lookup passes
    // true, unlike the one in DefaultVisibility, and the tests use its result without a null
    // check.
    FolderNode* Folder(const QString& path)
    {
        fs.CreateFolder(path);
        return Settings().m_tree.FindItemByPath(path, true);
    }
    // The cast gives null for a view of another class, which is how Select and the tests notice
    // that a mode has no list.
    CAdminViewLocked* List(int mode) const { return qobject_cast<CAdminViewLocked*>(Frame()->GetView(mode)); }
    // The item selected the way the view shows it: a row of a list, the
    // tree's selection, nothing in the filters view. A list gets a row for
    // the item whatever it lists, so that every view sees every kind of item.
    void Select(int mode, FolderNode* item)
    {
        Frame()->SwitchView(mode);
        // Modes 0 and 1 are filled as lists and mode 2 goes through the tree below. For any other
        // mode only the view is switched and the item is ignored.
        if (CAdminViewLocked* list = mode <= 1 ? List(mode) : nullptr) {
            list->ClearRows();
            if (item) {
                // The row carries the item's values for user 0, the same user whose values the
                // tests set and DefaultVisibility reads.
                const AttrPair own = FolderTree::GetItemData(item)->GetUserAttrOrDefault(0);
                list->AddRow(item, Settings().m_tree.GetItemPath(item), own.m_access, own.m_visibility,
                             FolderTree::GetItemData(item));
            }
            // Added after the item's row, so index 0 is the item when there is one and the summary
            // row when item is null.
            list->AddSummaryRow();
            list->List()->SetCurSel(0);
        }
        // With no item the root is selected, so a selection left by an earlier call doesn't
        // survive in the tree.
        if (mode == 2)
            Tree()->SelectItem(item ? item : Settings().m_tree.GetRootItem(), false);
    }
    // The main window shown and active, as a user has it.
    CMainFrame* ShownFrame()
    {
        CMainFrame* frame = Frame();
        frame->show();
        QApplication::setActiveWindow(frame);
        // Activation comes from the window system some time later, and keyboard focus depends on
        // it. This is an EXPECT because an ASSERT can't be used in a function that returns a
        // value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
        return frame;
    }
    // Reads what user 0 has on the path without changing anything. A path that has no item in the
    // tree gives 0xFF, so it can't be mistaken for the visibilities 0 and 3 that the tests compare
    // with.
    uint8_t DefaultVisibility(const QString& path)
    {
        FolderNode* item = Settings().m_tree.FindItemByPath(path, false);
        return item ? FolderTree::GetItemData(item)->GetUserAttrOrDefault(0).m_visibility : 0xFF;
    }
};

// ---------------------------------------------------------------- the selection's commands

TEST(FrameCommands, EnablingByViewAndItem)
{
    FrameRun run;
    // Select quietly skips a missing view and dereferences its inner list, so both are checked
    // before the loop relies on them.
    ASSERT_NE(run.List(0), nullptr);
    ASSERT_NE(run.List(0)->List(), nullptr);
    ASSERT_NE(run.List(1)->List(), nullptr);
    FolderNode* withValues = run.Folder("C:\\Data");
    run.Settings().m_tree.SetUserAttr(withValues, 0, 2, 0);
    run.fs.WriteFileAtomic("C:\\Data\\notes.txt", "x");
    FolderNode* file = AddFileItem(run.Settings().m_tree, "C:\\Data\\notes.txt");
    ASSERT_NE(file, nullptr);
    run.Settings().m_tree.SetUserAttr(file, 0, 0, 3);
    FolderNode* locked = run.Folder("C:\\Vault");
    EditData(locked).EnsurePwList().SetPassword(0, u"pw", FOLDER_PW_ANY_LOCAL_USER);
    FolderNode* empty = run.Folder("C:\\Empty");

    // Each string holds one character per view mode and is indexed by the mode. For example,
    // "1010" means enabled in views 0 and 2, disabled in views 1 and 3.
    struct Case {
        const char* item;
        FolderNode* node;
        // Enabled in view modes 0, 1, 2 and 3. In view 0 Unrestrict removes
        // the folder's passwords; in view 3 it is the filters view's own,
        // always there (it asks first).
        const char* protect;
        const char* removePasswords;
        const char* unrestrict;
    };
    // View 0 offers protection whatever is selected, even with nothing or a file. Views 1 and 2
    // need a folder. Once a folder has passwords, views 1 and 2 refuse Unrestrict, while without
    // them it needs values to be there.
    const Case cases[] = {
        {"none", nullptr, "1000", "0000", "0001"},
        {"file", file, "1000", "0000", "0111"},
        {"folder with passwords", locked, "1110", "1010", "1001"},
        {"folder with values", withValues, "1110", "0000", "0111"},
        {"empty folder", empty, "1110", "0000", "0001"},
    };
    // The loop only asks whether commands are enabled and runs none of them, so the five cases can
    // share one run, and Select rebuilds the selection for each view.
    for (const Case& c : cases) {
        for (int mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE(std::string(c.item) + " in view " + std::to_string(mode));
            run.Select(mode, c.node);
            EXPECT_EQ(IsCommandEnabled(*run.Frame(), ID_PASSWORD_PROTECT), c.protect[mode] == '1');
            EXPECT_EQ(IsCommandEnabled(*run.Frame(), ID_REMOVE_PASSWORDS), c.removePasswords[mode] == '1');
            EXPECT_EQ(IsCommandEnabled(*run.Frame(), ID_UNRESTRICT), c.unrestrict[mode] == '1');
        }
    }
}

TEST(FrameCommands, PasswordProtectStartsTheWizardFromTheRootOrLocksTheItem)
{
    FrameRun run;
    // No item means the summary row is current in view 0. The wizard is then started with the root
    // item and an empty path, rather than with a null item.
    run.Select(0, nullptr);
    EXPECT_EQ(run.Run(ID_PASSWORD_PROTECT), CmdResult::Ran);
    ASSERT_EQ(run.wizard.requests.size(), 1u);
    EXPECT_EQ(run.wizard.requests[0].mask, 193u);
    EXPECT_EQ(run.wizard.requests[0].item, run.Settings().m_tree.GetRootItem());
    EXPECT_TRUE(run.wizard.requests[0].path.isEmpty());
    EXPECT_EQ(run.wizard.requests[0].slotOrUser, -1);

    FolderNode* data = run.Folder("C:\\Data");
    run.Select(2, data);
    run.Run(ID_PASSWORD_PROTECT);
    // Requests add up over the run, so the second command's request is at index 1.
    ASSERT_EQ(run.wizard.requests.size(), 2u);
    EXPECT_EQ(run.wizard.requests[1].item, data);
}

// Each command is tried with both answers. OK must empty the item and mark the document modified,
// and Cancel must do neither.
TEST(FrameCommands, RemovePasswordsAndUnrestrictAskThenResetTheItem)
{
    struct Case {
        int command;
        bool locked;
        int question;
        int answer;
        bool reset;
    };
    const Case cases[] = {
        {ID_REMOVE_PASSWORDS, true, IDL_REMOVE_PASSWORDS_QUESTION, IDOK, true},
        {ID_REMOVE_PASSWORDS, true, IDL_REMOVE_PASSWORDS_QUESTION, IDCANCEL, false},
        {ID_UNRESTRICT, false, IDL_UNRESTRICT_QUESTION, IDOK, true},
        {ID_UNRESTRICT, false, IDL_UNRESTRICT_QUESTION, IDCANCEL, false},
    };
    for (const Case& c : cases) {
        // IDOK is 1 and IDCANCEL is 2, so the last digit of the traced number is the answer and
        // the digits before it are the command's id.
        SCOPED_TRACE(c.command * 10 + c.answer);
        FrameRun run;
        FolderNode* item = run.Folder("C:\\Data");
        // Values are set in the password cases too, so a confirmed Remove Passwords has to clear
        // them along with the passwords for IsEmpty to hold.
        run.Settings().m_tree.SetUserAttr(item, 0, 2, 3);
        // The tree view enables Remove Passwords only for a folder with passwords, and Unrestrict
        // only for an item with values and no passwords. Without this split one of the commands
        // would be disabled and wouldn't run.
        if (c.locked)
            EditData(item).EnsurePwList().SetPassword(0, u"pw", FOLDER_PW_ANY_LOCAL_USER);
        // The setup above may have marked the document, so the flag is cleared to make the last
        // check depend on the command alone.
        run.Doc()->SetModifiedFlag(false);
        run.Select(2, item);
        // The answer has to be waiting beforehand, because the command asks its question while it
        // runs.
        run.msgs.QueueAnswer(c.answer);
        EXPECT_EQ(run.Run(c.command), CmdResult::Ran);
        EXPECT_EQ(run.MsgIds(), std::vector<int>{c.question});
        // MB_DEFBUTTON2 makes Cancel the default button, so pressing Enter without reading resets
        // nothing.
        EXPECT_EQ(run.msgs.Requests()[0].style, uint32_t(MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
        const FolderItemData* data = FolderTree::GetItemData(item);
        // A reset needs both parts. If either values or passwords remain, the left side is false.
        EXPECT_EQ(data->IsEmpty() && !data->HasPasswords(), c.reset);
        EXPECT_EQ(run.Doc()->IsModified(), c.reset);
    }
}

// ---------------------------------------------------------------- stealth mode

struct StealthRun : FrameRun {
    // The first three are in the order in which the dialog lists them.
    QString home, docs, working, desktopLink;
    StealthRun()
    {
        home = startup.GetHomeDir();
        docs = startup.GetDefaultFolderForQVA();
        working = kWorkingFolder;
        // Only the path is made here. The shortcut doesn't exist until a test writes it, which is
        // what adds the fourth entry to the dialog's list.
        desktopLink = MakePath(fs.GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY), "Quorvanta.lnk");
        fs.CreateFolder(home);
    }
    // Chooses hide or show in the dialog and confirms; the list shown comes
    // back in shown.
    void QueueDialog(bool hide, QStringList* shown, bool accept = true)
    {
        // Queue this before running the command that opens the dialog. The function copies the
        // shown pointer, not the list, so the caller's list must still exist when the dialog runs.
        runner.Queue([=](QDialog& d) {
            auto* list = qobject_cast<QListWidget*>(GetDlgItem(&d, IDC_STEALTH_LIST));
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i)
                shown->append(list->item(i)->text());
            QWidget* choice = GetDlgItem(&d, hide ? IDC_STEALTH_HIDE : IDC_STEALTH_SHOW);
            // A radio button reacts only on its indicator and label, so the click goes near the
            // left edge; the middle of a wide button could miss both.
            QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
            if (accept)
                QTest::mouseClick(GetDlgItem(&d, IDOK), Qt::LeftButton);
            else
                d.reject();
        });
    }
};

TEST(FrameCommands, StealthListsTheThreeFoldersOrWithTheShortcuts)
{
    StealthRun run;
    QStringList shown;
    // The dialog is cancelled after its list is read, so the second opening differs from the first
    // only by the shortcut file.
    run.QueueDialog(true, &shown, false);
    run.Run(ID_STEALTH_MODE);
    EXPECT_EQ(shown, (QStringList{run.home, run.docs, run.working}));

    run.fs.WriteFileAtomic(run.desktopLink, "lnk");
    // QueueDialog appends to the list, so the names from the first opening have to go first.
    shown.clear();
    run.QueueDialog(true, &shown, false);
    run.Run(ID_STEALTH_MODE);
    EXPECT_EQ(shown, (QStringList{run.home, run.docs, run.working, run.desktopLink}));
}

TEST(FrameCommands, StealthHidesForTheDefaultUserAndShowsAgain)
{
    StealthRun run;
    run.fs.WriteFileAtomic(run.desktopLink, "lnk");
    run.Settings().m_users.AppendUser(1, "alice");
    // User 1 and the filters view are chosen on purpose. The checks for user 0 and the folder tree
    // view below then prove that the command itself switched both.
    run.Frame()->SelectUser(1);
    run.Frame()->SwitchView(CMainFrame::FiltersView);
    QStringList shown;
    run.QueueDialog(true, &shown);
    // The question, then the advice about the program's own folder.
    run.advisor.answers = {1, 1, 1, 1, 1, 1};
    // Clears what start-up logged, so the entry looked for below comes from the command.
    run.startup.ClearLog();
    run.Run(ID_STEALTH_MODE);
    ASSERT_FALSE(run.advisor.calls.empty());
    EXPECT_EQ(run.advisor.calls[0].textId, 40339u);
    EXPECT_EQ(run.advisor.calls[0].kind, 5);
    EXPECT_EQ(run.advisor.calls[0].option, 1);
    EXPECT_EQ(run.Frame()->ViewMode(), int(CMainFrame::FolderTreeView));
    EXPECT_EQ(run.Frame()->GetCurrentUser(), 0);
    for (const QString& path : shown)
        EXPECT_EQ(run.DefaultVisibility(path), 3) << path.toStdString();
    EXPECT_TRUE(run.startup.Log().contains("UpdateStealthUninstallInfo 1"));
    // Applied: the Default user's rule file hides them.
    run.Run(ID_APPLY_CHANGES);
    const std::optional<RuleFileContent> rules = run.ReadRules("Default.QVD");
    ASSERT_TRUE(rules.has_value());
    // A Windows path can't contain the separator '|', so a match can't run across two entries.
    const QString hidden = rules->m_hiddenFolders.join('|');
    EXPECT_TRUE(hidden.contains(run.working, Qt::CaseInsensitive)) << hidden.toStdString();

    shown.clear();
    run.QueueDialog(false, &shown);
    // The advisor's calls from hiding are still recorded, so the count is taken just before
    // showing and compared after it.
    const size_t asked = run.advisor.calls.size();
    run.Run(ID_STEALTH_MODE);
    EXPECT_EQ(run.advisor.calls.size(), asked); // showing asks nothing
    for (const QString& path : shown)
        EXPECT_EQ(run.DefaultVisibility(path), 0) << path.toStdString();
    // The log still holds the entry from hiding; the argument, 0 here and 1 there, tells the two
    // apart.
    EXPECT_TRUE(run.startup.Log().contains("UpdateStealthUninstallInfo 0"));
}

// Hiding can stop at two points: the dialog is cancelled, so the advisor isn't called at all, or
// the dialog is accepted and the advisor's first answer is 0.
TEST(FrameCommands, StealthCancelledOrNotConfirmedChangesNothing)
{
    for (bool cancelDialog : {true, false}) {
        StealthRun run;
        run.Frame()->SwitchView(CMainFrame::FiltersView);
        QStringList shown;
        run.QueueDialog(true, &shown, !cancelDialog);
        run.startup.ClearLog();
        run.Run(ID_STEALTH_MODE); // the advisor answers 0
        EXPECT_EQ(run.advisor.calls.size(), cancelDialog ? 0u : 1u);
        EXPECT_EQ(run.Frame()->ViewMode(), int(CMainFrame::FiltersView));
        // Compared with 3 rather than with 0, because the folder may have no item in the tree,
        // which gives 0xFF.
        EXPECT_NE(run.DefaultVisibility(run.working), 3);
        EXPECT_FALSE(run.Doc()->IsModified());
        // The filter has no argument in it, so an entry with either 1 or 0 would fail the check.
        EXPECT_FALSE(run.startup.Log().filter("UpdateStealthUninstallInfo").size());
    }
}

TEST(FrameCommands, StealthSkipsARefusedPath)
{
    StealthRun run;
    QStringList shown;
    run.QueueDialog(true, &shown);
    // Go on at the question, refuse the advice about the program's own
    // folder, follow the rest.
    run.advisor.answers = {1, 0, 1, 1, 1, 1};
    run.Run(ID_STEALTH_MODE);
    // Exactly 0, not 0xFF: the refused folder does have an item in the tree, but isn't hidden. The
    // refusal doesn't stop the two folders after it.
    EXPECT_EQ(run.DefaultVisibility(run.home), 0);
    EXPECT_EQ(run.DefaultVisibility(run.working), 3);
    EXPECT_EQ(run.DefaultVisibility(run.docs), 3);
}

// ---------------------------------------------------------------- deactivate and exit

TEST(FrameCommands, DeactivateAndExitUnloadsTheDriver)
{
    FrameRun run;
    // Forgets the calls made at start-up, so an unload found below was caused by the command.
    run.driver.ClearCalls();
    run.Run(ID_DEACTIVATE_EXIT);
    // The exit is finished by posted work, so the driver's calls and the frame are looked at only
    // after that has run.
    RunPostedWork();
    const std::vector<DriverCall>& calls = run.driver.Calls();
    auto unload = std::find_if(calls.begin(), calls.end(), [](const DriverCall& c) { return c.name == "DoUnload"; });
    ASSERT_NE(unload, calls.end());
    EXPECT_EQ(unload->args.value(1), "1");
    EXPECT_FALSE(run.driver.CallNames().contains("ShowDlgEnableProtection"));
    EXPECT_EQ(run.Frame(), nullptr);
}

// The exit is refused at two different stages, by the save or by the driver. In both the frame
// must survive and the two exit members must hold the values checked at the end.
TEST(FrameCommands, DeactivateAndExitRefusedKeepsTheProgramOpenWithTheFlagsBack)
{
    enum Refusal { SaveFails, UnloadRefused };
    for (Refusal r : {SaveFails, UnloadRefused}) {
        SCOPED_TRACE(int(r));
        FrameRun run;
        if (r == SaveFails) {
            // The document has to be modified for the exit to write anything; the queued write
            // failure then makes that save fail.
            run.Doc()->SetModifiedFlag(true);
            run.fs.FailNextWrite();
        } else {
            run.driver.FailCall("DoUnload");
        }
        run.Run(ID_DEACTIVATE_EXIT);
        RunPostedWork();
        ASSERT_NE(run.Frame(), nullptr);
        EXPECT_FALSE(run.Frame()->m_bUnloadOnExit);
        EXPECT_EQ(run.Frame()->m_unloadArgument, 1);
    }
}

// ---------------------------------------------------------------- drops

void Drop(QWidget* target, const QList<QUrl>& urls)
{
    // The events keep only a pointer to this data, so it has to outlive both of them.
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // Qt delivers a drop only to a widget that accepted the drag, and sending events directly
    // bypasses that rule, so it is checked here.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

TEST(FrameCommands, DroppedNames)
{
    FrameRun run;
    run.fs.CreateFolder("C:\\Data");
    // The URL carries the host's path for the folder, so the frame has to turn it back into the
    // Windows path expected in the request below.
    const QUrl data = QUrl::fromLocalFile(run.fs.HostPath("C:\\Data"));
    const QUrl other = QUrl::fromLocalFile(run.fs.HostPath("C:\\Users"));

    // Two names at once give the message and no wizard, even though the first one is usable alone.
    Drop(run.Frame(), {data, other});
    EXPECT_EQ(run.MsgIds(), std::vector<int>{IDS_DROP_ONE_ITEM});
    EXPECT_TRUE(run.wizard.requests.empty());

    Drop(run.Frame(), {data});
    ASSERT_EQ(run.wizard.requests.size(), 1u);
    EXPECT_EQ(run.wizard.requests[0].path, "C:\\Data");
    EXPECT_EQ(run.wizard.requests[0].mask, 255u);
    // A dropped name is handed over as a path with a null item, the reverse of the command run
    // from the root.
    EXPECT_EQ(run.wizard.requests[0].item, nullptr);

    // Too long for a Windows path, or outside every drive: a message, no
    // wizard.
    QString deep = "C:\\Data";
    // The path starts with 7 characters and each round adds 27, so after ten rounds it has 277,
    // over the 260 of MAX_PATH, while each single name stays short.
    while (deep.size() < 270)
        deep += "\\abcdefghijklmnopqrstuvwxyz";
    // Drops the message about the two names, so the list below holds only those from the next two
    // calls.
    run.msgs.Clear();
    run.msgs.QueueAnswer(IDOK);
    run.msgs.QueueAnswer(IDOK);
    // Called directly rather than through Drop, because the return value matters here: the
    // message's answer, or 0 for an empty list.
    EXPECT_EQ(run.Frame()->OnDropFile({QUrl::fromLocalFile(run.fs.HostPath(deep))}), IDOK);
    EXPECT_EQ(run.Frame()->OnDropFile({QUrl("https://example.com/Data")}), IDOK);
    EXPECT_EQ(run.MsgIds(), (std::vector<int>{IDS_DROP_NOT_USABLE, IDS_DROP_NOT_USABLE}));
    EXPECT_EQ(run.wizard.requests.size(), 1u);
    EXPECT_EQ(run.Frame()->OnDropFile({}), 0);
}

// ---------------------------------------------------------------- network locations

TEST(FrameCommands, NetworkLocationCommandsGoToTheFolderTreeWhateverViewShows)
{
    FrameRun run;
    // The filters view is showing, so a match with the tree's answer can't come from the tree
    // being the current view.
    run.Frame()->SwitchView(CMainFrame::FiltersView);
    CView* tree = run.Frame()->GetView(CMainFrame::FolderTreeView);
    ASSERT_NE(tree, nullptr);
    // What the frame offers equals what the tree view itself offers.
    for (int id : {ID_ADD_NETWORK_LOCATION, ID_REMOVE_NETWORK_LOCATION}) {
        CCmdUI own(id);
        const bool treeUpdates = tree->OnCmdMsg(id, CmdCall::Update, &own);
        // If the tree doesn't handle the update call, the command counts as enabled when the probe
        // finds a handler for it.
        const bool treeEnabled = treeUpdates ? own.IsEnabled() : tree->OnCmdMsg(id, CmdCall::Probe, nullptr);
        EXPECT_EQ(IsCommandEnabled(*run.Frame(), id), treeEnabled) << id;
    }
}

} // namespace

// Tab switches the focus between the user list and the view; with the user
// bar hidden it always brings the focus to the view, even from nowhere.
TEST(FrameKeys, TabReachesTheViewWithTheUserBarShownOrHidden)
{
    FrameRun run;
    CMainFrame* frame = run.ShownFrame();
    QWidget* combo = frame->GetUserCombo();
    // Focus may be on the view or on a control inside it, and both count as being in the view.
    const auto inView = [frame](int mode) {
        QWidget* focus = QApplication::focusWidget();
        CView* view = frame->GetView(mode);
        return focus && (focus == view || view->isAncestorOf(focus));
    };
    // The key goes to the focused widget, or to the frame when nothing has focus, which is how Tab
    // is pressed from nowhere below.
    const auto tab = [frame] {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : frame, Qt::Key_Tab);
    };
    for (int mode : {0, 2, 3}) {
        SCOPED_TRACE(mode);
        frame->SwitchView(mode);
        // Every round starts with focus in the view, so the first Tab must reach the user list and
        // the second must come back.
        frame->GetView(mode)->setFocus();
        tab();
        EXPECT_EQ(QApplication::focusWidget(), combo);
        tab();
        EXPECT_TRUE(inView(mode));
        // The view's own control has it, which takes the keys.
        EXPECT_NE(QApplication::focusWidget(), frame->GetView(mode));
    }
    ASSERT_TRUE(frame->OnToggleUserBar());
    // isHidden is true only for a widget hidden itself; if just the bar around it is hidden,
    // isVisible is what turns false.
    ASSERT_TRUE(combo->isHidden() || !combo->isVisible());
    for (int mode : {0, 2, 3}) {
        SCOPED_TRACE(mode);
        frame->SwitchView(mode);
        // Switching the view may leave focus somewhere, so it is removed to make the next Tab
        // start with none.
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        ASSERT_EQ(QApplication::focusWidget(), nullptr);
        tab();
        EXPECT_TRUE(inView(mode));
        // With the user list hidden there is nowhere to switch to, so a second Tab must stay in
        // the view.
        tab();
        EXPECT_TRUE(inView(mode));
    }
}

// The user list never leaves the status bar blank: neither the pointer over
// it (it has no prompt of its own) nor a user chosen from it.
TEST(FrameStatus, UserListLeavesTheIdlePrompt)
{
    FrameRun run;
    CMainFrame* frame = run.ShownFrame();
    run.Settings().m_users.AppendUser(1, QStringLiteral("bob"));
    // The list has to be refilled after the user is added, or the Down key would have no second
    // entry to reach.
    frame->FillUserCombo();
    const QString idle = frame->GetMessageText();
    ASSERT_EQ(idle, frame->GetMessageString(AFX_IDS_IDLEMESSAGE));
    // If the prompt were empty, the comparisons below would also pass with a blank status bar.
    ASSERT_FALSE(idle.isEmpty());

    QComboBox* combo = frame->GetUserCombo();
    const QPointF at(5, 5);
    QEnterEvent enter(at, at, combo->mapToGlobal(at));
    // Sent straight to the list, so the test doesn't depend on where the real pointer is.
    QCoreApplication::sendEvent(combo, &enter);
    EXPECT_EQ(frame->GetMessageText(), idle);
    combo->setFocus();
    // Down moves from the default user to the one added above, so user 1 becomes current.
    QTest::keyClick(combo, Qt::Key_Down);
    RunPostedWork();
    EXPECT_EQ(run.Settings().m_users.GetCurrentUser(), 1);
    EXPECT_EQ(frame->GetMessageText(), idle);
    // The text in the pane is checked too, as the frame's message alone doesn't show what the
    // status bar displays.
    EXPECT_EQ(frame->GetStatusBar()->Pane(0)->text(), idle);
}
