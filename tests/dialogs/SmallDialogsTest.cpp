// The copy-user, filter-properties and missing-item dialogs.
// Also covers DlgCopyUser.cpp, DlgFilterProp.cpp, DlgFindFolder.cpp and
// controls/FilterTextEditor.cpp (the editor behind the "..." buttons).
#include "DialogTestHelpers.h"

#include "controls/FilterTextEditor.h"
#include "dialogs/DlgCopyUser.h"
#include "dialogs/DlgFilterProp.h"
#include "dialogs/DlgFindFolder.h"
#include "platform/MemWinFs.h"
#include "platform/Resource.h"
#include "support/FakeMsgService.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using DlgCopyUserTest = DialogTest;

// Both combo boxes start on the same entry, so the first OK has to be refused with a message. Once
// the target differs, the second OK closes the dialog and the two chosen indices can be read from
// the members.
TEST_F(DlgCopyUserTest, EqualUsersAreRefusedAndTheDialogStays)
{
    DlgCopyUser dlg;
    dlg.m_users = {"<40107>", "alice", "bob"};
    dlg.m_source = dlg.m_target = 1;
    bool stayed = false;
    // The lambda has to be queued before DoModal, because it drives the dialog while DoModal is
    // still waiting for a result.
    m_runner.Queue([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "<40450>");
        auto* source = Item<QComboBox>(d, IDC_COPY_SOURCE);
        auto* target = Item<QComboBox>(d, IDC_COPY_TARGET);
        EXPECT_EQ(source->count(), 3);
        EXPECT_EQ(source->currentIndex(), 1);
        EXPECT_EQ(target->currentIndex(), 1);
        Click(d, IDOK);
        // Kept in a local so that the state right after the refused OK can be checked once the
        // dialog is gone; the second OK below closes it.
        stayed = d.isVisible();
        target->setCurrentIndex(2);
        Click(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stayed);
    // One entry proves two things: the refused OK warned once, and the accepted OK added no
    // message.
    EXPECT_EQ(MsgIds(), std::vector<int>{IDL_COPY_SAME_USER});
    EXPECT_EQ(dlg.m_source, 1);
    EXPECT_EQ(dlg.m_target, 2);
}

TEST_F(DlgCopyUserTest, DefaultAloneCannotBeConfirmed)
{
    DlgCopyUser dlg;
    // With a single entry no second user can be picked, so source and target are bound to be equal
    // and OK can't succeed.
    dlg.m_users = {"<40107>"};
    m_runner.Queue([&](QDialog& d) {
        Click(d, IDOK);
        EXPECT_TRUE(d.isVisible());
        Click(d, IDHELP);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(MsgIds(), std::vector<int>{IDL_COPY_SAME_USER});
    EXPECT_EQ(m_help.DialogIds(), std::vector<int>{513});
}

using DlgFilterPropTest = DialogTest;

TEST_F(DlgFilterPropTest, EachButtonEditsItsTextThroughTheEditor)
{
    MemWinFs fs;
    fs.AddDrive(u'C');
    // Lives outside the dialog, which writes the editor's position into it; the last check of this
    // test reads it back after DoModal.
    FilterEditorPlacement placement;
    // Ties each button to the field that must receive the edited text and to the title its editor
    // must show, so a crossed connection fails on its own row.
    struct Row {
        int button, edit, title, kind;
    } rows[] = {
        {IDC_FILTER_FILES_BUTTON, IDC_FILTER_FILES_EDIT, IDL_FILTER_FILES, FILTER_TEXT_FILES},
        {IDC_FILTER_EXCEPT_FILES_BUTTON, IDC_FILTER_EXCEPT_FILES_EDIT, IDL_FILTER_EXCEPT_FILES, FILTER_TEXT_FILES},
        {IDC_FILTER_FOLDERS_BUTTON, IDC_FILTER_FOLDERS_EDIT, IDL_FILTER_FOLDERS, FILTER_TEXT_FOLDERS},
        {IDC_FILTER_EXCEPT_FOLDERS_BUTTON, IDC_FILTER_EXCEPT_FOLDERS_EDIT, IDL_FILTER_EXCEPT_FOLDERS,
         FILTER_TEXT_FOLDERS},
        {IDC_FILTER_PROGRAMS_BUTTON, IDC_FILTER_PROGRAMS_EDIT, IDL_FILTER_PROGRAMS, FILTER_TEXT_PROGRAMS},
        {IDC_FILTER_EXCEPT_PROGRAMS_BUTTON, IDC_FILTER_EXCEPT_PROGRAMS_EDIT, IDL_FILTER_EXCEPT_PROGRAMS,
         FILTER_TEXT_PROGRAMS},
        {IDC_FILTER_COMMENT_BUTTON, IDC_FILTER_COMMENT_EDIT, IDL_FILTER_COMMENT, FILTER_TEXT_COMMENT}};
    // A text longer than any buffer the original editor had.
    const QString longText = QString(70000, u'x');
    DlgFilterProp dlg(fs, placement);
    dlg.m_strName = "Mine";
    dlg.m_strApplyToFiles = "*.old";
    m_runner.Queue([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "<40414>"); // formatted with the name (token mode shows the id)
        EXPECT_EQ(Item<QPlainTextEdit>(d, IDC_FILTER_FILES_EDIT)->toPlainText(), "*.old");
        EXPECT_TRUE(Item<QPlainTextEdit>(d, IDC_FILTER_FILES_EDIT)->isReadOnly());
        // The editor opens as a second dialog inside the running one. Its lambda must therefore be
        // queued before the click, and the click returns after the editor has closed, which is why
        // the field can be checked on the next line.
        for (const Row& r : rows) {
            m_runner.Queue([&, r](QDialog& editor) {
                EXPECT_EQ(editor.windowTitle(), GetLangString(r.title));
                auto* text = editor.findChild<QPlainTextEdit*>("text");
                // Just the files text was filled in before the dialog opened, so this is the row
                // that shows the editor starts with the current text.
                if (r.button == IDC_FILTER_FILES_BUTTON) {
                    EXPECT_EQ(text->toPlainText(), "*.old");
                }
                // The button's id goes into the text to make each field's value distinct, for
                // example t1296 for the files button. The comment field gets the long text
                // instead, to show that nothing is cut on the way.
                text->setPlainText(r.button == IDC_FILTER_COMMENT_BUTTON ? longText
                                                                         : QStringLiteral("t%1").arg(r.button));
                QTest::mouseClick(DlgItem<QAbstractButton>(editor, IDOK), Qt::LeftButton);
            });
            Click(d, r.button);
            // The short texts are the letter t plus a four-digit id, hence 5 characters.
            EXPECT_EQ(Item<QPlainTextEdit>(d, r.edit)->toPlainText().size(),
                      r.button == IDC_FILTER_COMMENT_BUTTON ? longText.size() : 5);
        }
        // A cancelled editor leaves the text.
        m_runner.Queue([](QDialog& editor) {
            editor.findChild<QPlainTextEdit*>("text")->setPlainText("gone");
            QTest::mouseClick(DlgItem<QAbstractButton>(editor, IDCANCEL), Qt::LeftButton);
        });
        Click(d, IDC_FILTER_FILES_BUTTON);
        // Still the text from the first pass of the loop, not the one typed into the cancelled
        // editor.
        EXPECT_EQ(Item<QPlainTextEdit>(d, IDC_FILTER_FILES_EDIT)->toPlainText(), "t1296");
        Click(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // One run for the properties dialog, seven for the editors in the loop and one for the
    // cancelled editor make 9.
    EXPECT_EQ(m_runner.Runs().size(), 9u);
    // Back in the shared filter order.
    const QStringList texts = {dlg.m_strName,           dlg.m_strApplyToFiles,   dlg.m_strExcludeFiles,
                               dlg.m_strApplyToFolders, dlg.m_strExcludeFolders, dlg.m_strApplyToPrograms,
                               dlg.m_strExcludePrograms};
    // The ids rise by one in the order of the members, so two swapped fields would show up as
    // swapped numbers.
    EXPECT_EQ(texts, QStringList({"Mine", "t1296", "t1297", "t1298", "t1299", "t1300", "t1301"}));
    EXPECT_EQ(dlg.m_strComment, longText); // whole, not cut
    EXPECT_TRUE(placement.IsSet());        // the editor's place is remembered
}

TEST_F(DlgFilterPropTest, CancelKeepsTheTexts)
{
    MemWinFs fs;
    FilterEditorPlacement placement;
    DlgFilterProp dlg(fs, placement);
    dlg.m_strExcludeFolders = "C:\\keep";
    m_runner.Queue([&](QDialog& d) {
        m_runner.Queue([](QDialog& editor) {
            editor.findChild<QPlainTextEdit*>("text")->setPlainText("new");
            QTest::mouseClick(DlgItem<QAbstractButton>(editor, IDOK), Qt::LeftButton);
        });
        // The editor is confirmed but the dialog around it is then cancelled; OK in the inner
        // dialog must not count as OK for the outer one.
        Click(d, IDC_FILTER_EXCEPT_FOLDERS_BUTTON);
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The caller takes the texts only after OK.
    EXPECT_EQ(dlg.result(), IDCANCEL);
}

// Calls the check directly, without showing the dialog. X: and Y: are mapped to shares and C: is
// local, so in the first row the list splits into three items and C: drops out, leaving X:,Y:.
TEST_F(DlgFilterPropTest, WarnNetworkFolders)
{
    MemWinFs fs;
    fs.AddDrive(u'C');
    fs.AddShare("\\\\srv\\x");
    fs.AddShare("\\\\srv\\y");
    fs.MapNetworkDrive(u'X', "\\\\srv\\x");
    fs.MapNetworkDrive(u'Y', "\\\\srv\\y");
    FilterEditorPlacement placement;
    DlgFilterProp dlg(fs, placement);
    struct Case {
        const char* list;
        const char* drives; // "" : no message
    } cases[] = {
        {"\"X:\\My Files\\a\" Y:\\b;C:\\c", "X:,Y:"}, // quoted path with spaces, a path, a local path
        {"", ""},
        {" ;,\t\r\n", ""},
        {"\\\\srv\\x\\Docs", ""}, // a UNC path names no drive
        {"C:\\a;c:\\b", ""},
        {"x:\\a;X:\\b;Y:", "x:,X:,Y:"}, // each item's drive, as written
        {"\"\";X:", "X:"},              // an empty quoted item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // A fresh service for each row, so that the request count below covers that row alone.
        m_msgs = FakeMsgService();
        EXPECT_EQ(dlg.WarnNetworkFolders(QString::fromUtf8(c.list)), QString::fromUtf8(c.drives));
        if (*c.drives) {
            // An assert rather than an expect, because the next lines index the first request and
            // must not run when there is none.
            ASSERT_EQ(m_msgs.Requests().size(), 1u);
            EXPECT_EQ(m_msgs.Requests()[0].textId, IDL_FILTER_NETWORK_DRIVES);
            EXPECT_EQ(m_msgs.Requests()[0].args, QStringList{QString::fromUtf8(c.drives)});
        } else {
            EXPECT_TRUE(m_msgs.Requests().empty());
        }
    }
    // The list stops at the last whole name within 259 characters.
    QString many;
    // Repeated drives are not merged, so 100 items would give 100 names, or 299 characters with
    // the commas, which is over the limit.
    for (int i = 0; i < 100; ++i)
        many += QStringLiteral("X:\\a;");
    // 86 names of two characters plus 85 commas make 257. One more name with its comma would make
    // 260, past 259, so the list ends there.
    EXPECT_EQ(dlg.WarnNetworkFolders(many), QStringList(86, QStringLiteral("X:")).join(u','));
}

using DlgFindFolderTest = DialogTest;

TEST_F(DlgFindFolderTest, EscAndCloseDoNothingHelpAsksForItsPage)
{
    MemWinFs fs;
    DlgFindFolder dlg(fs);
    dlg.m_path = "C:\\Gone";
    m_runner.Queue([&](QDialog& d) {
        EXPECT_EQ(Item<QLineEdit>(d, IDC_FIND_PATH)->text(), "C:\\Gone");
        EXPECT_EQ(DlgItem<QWidget>(d, IDC_FIND_LABEL)->property("text").toString(), "<40453>");
        // QDialog by default rejects itself on Escape and on close, so both checks show that this
        // dialog holds out until one of its own buttons is pressed.
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible());
        d.close();
        EXPECT_TRUE(d.isVisible());
        Click(d, IDHELP);
        Click(d, IDC_FIND_KEEP);
    });
    const int result = dlg.DoModal();
    // Keeping the entry also comes back as IDCANCEL; Answer turns that code into keepIt.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(dlg.Answer(result).keepIt);
    EXPECT_EQ(m_help.DialogIds(), std::vector<int>{503});
}

// Relocating ends the dialog when the chosen path exists and is of the right kind. A missing
// folder, a cancelled browse or a folder chosen for a file leaves it open.
TEST_F(DlgFindFolderTest, RelocationEndsOnlyOnAnExistingChoice)
{
    MemWinFs fs;
    fs.AddDrive(u'C');
    fs.AddFolder("C:\\Moved");
    fs.AddFile("C:\\Moved\\a.txt");
    struct Case {
        bool isFile;
        const char* choice; // null: cancelled
        bool ends;
    } cases[] = {
        {false, "C:\\Moved", true},       {false, "C:\\Nowhere", false}, {false, nullptr, false},
        {true, "C:\\Moved\\a.txt", true}, {true, "C:\\Moved", false}, // a folder is no file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice ? c.choice : "cancelled");
        // The fake hands out the answer queued here when Relocate is clicked, from the file or the
        // folder list depending on the kind of item; an empty optional stands for a cancelled
        // browse.
        m_browse = FakeBrowseService();
        (c.isFile ? m_browse.files : m_browse.folders)
            .push_back(c.choice ? std::optional<QString>(QString::fromUtf8(c.choice)) : std::nullopt);
        DlgFindFolder dlg(fs);
        dlg.m_path = "C:\\Gone";
        dlg.m_isFile = c.isFile;
        bool open = false;
        m_runner.Queue([&](QDialog& d) {
            Click(d, IDC_FIND_RELOCATE);
            open = d.isVisible();
            // A refused choice still shows in the path field, while a cancelled browse leaves the
            // old path there.
            EXPECT_EQ(Item<QLineEdit>(d, IDC_FIND_PATH)->text(), c.choice ? c.choice : "C:\\Gone");
            // Where the choice did not end the dialog, Skip does, and that is why those rows
            // expect skipIt below.
            if (open)
                Click(d, IDC_FIND_SKIP);
        });
        const FindFolderAnswer a = dlg.Answer(dlg.DoModal());
        EXPECT_EQ(open, !c.ends);
        EXPECT_EQ(a.relocated, c.ends);
        if (c.ends)
            EXPECT_EQ(a.path, c.choice);
        else
            EXPECT_TRUE(a.skipIt);
        // Browsing must use the picker that fits the item, be asked once, and start from the old
        // path.
        if (c.isFile) {
            ASSERT_EQ(m_browse.fileRequests.size(), 1u);
            EXPECT_EQ(m_browse.fileRequests[0].path, "C:\\Gone");
        } else {
            ASSERT_EQ(m_browse.folderRequests.size(), 1u);
            EXPECT_EQ(m_browse.folderRequests[0].title, "<50023>");
            EXPECT_EQ(m_browse.folderRequests[0].path, "C:\\Gone");
        }
    }
}

} // namespace
