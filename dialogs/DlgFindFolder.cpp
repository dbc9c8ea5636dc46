/*
 * Asks what to do about one missing file or folder and turns the reply into a FindFolderAnswer.
 * There are two ways out: accept, where OnOK checks that the typed path exists and stores it in
 * m_path, and EndWith, where a keep or skip button sets its flags and ends with IDCANCEL. Answer
 * then reads either the path or the flags, depending on the result. FindFolderService wraps the
 * whole round: it fills in the path and the kind, runs the dialog and returns the answer.
 */
#include "dialogs/DlgFindFolder.h"

#include "controls/BrowseService.h"
#include "controls/WindowHelpers.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "platform/WinFs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kPathMax = 260;
}

DlgFindFolder::DlgFindFolder(const WinFs& fs, QWidget* parent)
    : CDialog(IDD_FIND_FOLDER, parent), m_fs(fs), m_edit(new QLineEdit(this))
{
    auto button = [this](int id) {
        auto* b = new QPushButton(this);
        SetDlgItemId(b, id);
        // Without this, a focused button would become the default one and Enter would press it
        // instead of OK.
        b->setAutoDefault(false);
        return b;
    };
    auto* label = new QLabel(this);
    SetDlgItemId(label, IDC_FIND_LABEL);
    SetDlgItemId(m_edit, IDC_FIND_PATH);
    m_edit->setMaxLength(kPathMax);
    auto* note = new QLabel(this);
    SetDlgItemId(note, IDC_FIND_NOTE);
    note->setWordWrap(true);

    QPushButton* ok = button(IDOK);
    ok->setDefault(true);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_edit, 1);
    pathRow->addWidget(ok);
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    for (int id : {IDC_FIND_KEEP, IDC_FIND_KEEP_ALL, IDC_FIND_ALWAYS_KEEP_ALL})
        row1->addWidget(button(id));
    for (int id : {IDC_FIND_SKIP, IDC_FIND_SKIP_ALL, IDC_FIND_ALWAYS_SKIP_ALL})
        row2->addWidget(button(id));
    auto* help = button(IDHELP);
    auto* helpRow = new QHBoxLayout;
    helpRow->addWidget(note, 1);
    helpRow->addWidget(help, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(pathRow);
    layout->addLayout(helpRow);
    layout->addWidget(button(IDC_FIND_RELOCATE), 0, Qt::AlignLeft);
    layout->addLayout(row1);
    layout->addLayout(row2);
    resize(520, 240);

    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
    // Finds a button by its id, so it can only be used after the buttons above have been created
    // and given their ids.
    auto on = [this](int id, auto f) {
        connect(static_cast<QPushButton*>(GetDlgItem(id)), &QPushButton::clicked, this, f);
    };
    on(IDC_FIND_RELOCATE, [this] { OnRelocate(); });
    on(IDC_FIND_KEEP, [this] { EndWith(&m_keepIt, nullptr, nullptr); });
    on(IDC_FIND_KEEP_ALL, [this] { EndWith(&m_keepAll, nullptr, nullptr); });
    // The "always" buttons set the plain "all" flag too, so a caller that looks only at keepAll or
    // skipAll still sees the choice.
    on(IDC_FIND_ALWAYS_KEEP_ALL, [this] { EndWith(&m_keepAll, &m_alwaysKeepAll, nullptr); });
    on(IDC_FIND_SKIP, [this] { EndWith(&m_skipIt, nullptr, nullptr); });
    on(IDC_FIND_SKIP_ALL, [this] { EndWith(&m_skipAll, nullptr, nullptr); });
    on(IDC_FIND_ALWAYS_SKIP_ALL, [this] { EndWith(&m_skipAll, &m_alwaysSkipAll, nullptr); });
}

bool DlgFindFolder::OnInitDialog()
{
    static const std::pair<int, int> texts[] = {{IDC_FIND_NOTE, IDL_FIND_NOTE},
                                                {IDC_FIND_RELOCATE, IDL_FIND_RELOCATE},
                                                {IDC_FIND_KEEP, IDL_FIND_KEEP},
                                                {IDC_FIND_KEEP_ALL, IDL_FIND_KEEP_ALL},
                                                {IDC_FIND_ALWAYS_KEEP_ALL, IDL_FIND_ALWAYS_KEEP_ALL},
                                                {IDC_FIND_SKIP, IDL_FIND_SKIP},
                                                {IDC_FIND_SKIP_ALL, IDL_FIND_SKIP_ALL},
                                                {IDC_FIND_ALWAYS_SKIP_ALL, IDL_FIND_ALWAYS_SKIP_ALL},
                                                {IDOK, IDL_OK},
                                                {IDHELP, IDL_HELP}};
    setWindowTitle(LoadString(AFX_IDS_APP_TITLE));
    // The label is the only text that depends on m_isFile, so it is set apart from the table.
    GetDlgItem(IDC_FIND_LABEL)
        ->setProperty("text", GetLangString(m_isFile ? IDL_FIND_FILE_LABEL : IDL_FIND_FOLDER_LABEL));
    for (const auto& [id, text] : texts)
        GetDlgItem(id)->setProperty("text", GetLangString(text));
    // Cut to the same 260 characters that the edit accepts; m_path itself stays whole until OnOK
    // replaces it.
    m_edit->setText(m_path.left(kPathMax));
    return true;
}

// Accepts only a path that exists as the kind asked for: a folder typed where a file is missing is
// refused. After the message the text is selected, ready to be typed over.
bool DlgFindFolder::OnOK()
{
    const QString typed = m_edit->text();
    // Asking again unchanged would not say what was wrong.
    if (!(m_isFile ? m_fs.FileExists(typed) : m_fs.FolderExists(typed))) {
        MsgFmt(this, MB_OK | MB_ICONEXCLAMATION, IDS_ITEM_PATH_MISSING, {typed});
        m_edit->setFocus();
        m_edit->selectAll();
        return false;
    }
    m_path = typed;
    return true;
}

void DlgFindFolder::reject()
{
    // Esc and the close box: the administrator must choose.
}

// Sets the flags that are not null and closes. It calls done directly because reject is overridden
// to do nothing. IDCANCEL here only means "not relocated"; the flags tell which button it was.
void DlgFindFolder::EndWith(bool* first, bool* second, bool* third)
{
    for (bool* flag : {first, second, third})
        if (flag)
            *flag = true;
    done(IDCANCEL);
}

// Browses for a file or a folder, starting from the text in the edit, not from m_path. A choice
// that exists goes on to accept at once, without a click on OK. One that does not exist stays in
// the edit with the dialog open, and a cancelled browse changes nothing.
void DlgFindFolder::OnRelocate()
{
    const QString current = m_edit->text();
    std::optional<QString> chosen;
    if (m_isFile) {
        BrowseFileRequest request;
        request.path = current;
        chosen = GetBrowseService()->BrowseForFile(this, request);
    } else {
        BrowseFolderRequest request;
        request.title = GetLangString(IDL_BROWSE_FOLDER);
        request.path = current;
        chosen = GetBrowseService()->BrowseForFolder(this, request);
    }
    if (!chosen)
        return;
    m_edit->setText(chosen->left(kPathMax));
    if (m_isFile ? m_fs.FileExists(*chosen) : m_fs.FolderExists(*chosen))
        accept();
}

// To be called after the dialog has ended. With IDOK only relocated and path are filled in, and
// the keep and skip flags are left at their defaults; any other result copies the six flags and no
// path.
FindFolderAnswer DlgFindFolder::Answer(int result) const
{
    FindFolderAnswer a;
    if (result == IDOK) {
        a.relocated = true;
        a.path = m_path;
        return a;
    }
    a.keepIt = m_keepIt;
    a.keepAll = m_keepAll;
    a.alwaysKeepAll = m_alwaysKeepAll;
    a.skipIt = m_skipIt;
    a.skipAll = m_skipAll;
    a.alwaysSkipAll = m_alwaysSkipAll;
    return a;
}

// Each question gets a new dialog, so no flag survives from the one before. "All" and "always" are
// only reported here: it is for the caller to remember them and stop asking.
FindFolderAnswer FindFolderService::AskMissingItem(const QString& path, bool isFile)
{
    DlgFindFolder dlg(m_fs);
    dlg.m_path = path;
    dlg.m_isFile = isFile;
    return dlg.Answer(dlg.DoModal());
}
