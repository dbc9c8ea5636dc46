/*
 * Lets the user pick one of a fixed set of Windows shell folders, identified by CSIDL. The
 * constructor resolves the folders once into m_entries, OnInitDialog turns them into list rows in
 * the same order, and OnOK uses the current row as an index back into m_entries. Rows and vector
 * must stay in step: sorting or filtering the list alone would return the wrong folder.
 * QtSpecialFolderService runs the dialog and reports anything but OK as nullopt.
 */
#include "dialogs/DlgSpecFolder.h"

#include "controls/WindowHelpers.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "platform/WinFs.h"

#include <QListWidget>
#include <QVBoxLayout>

std::vector<DlgSpecFolder::Entry> DlgSpecFolder::KnownFolders(const WinFs& fs)
{
    static const std::pair<int, const char*> kKnown[] = {
        {CSIDL_DESKTOPDIRECTORY, "Desktop"},
        {CSIDL_PERSONAL, "Documents"},
        {CSIDL_PROFILE, "User profile"},
        {CSIDL_APPDATA, "Application data (roaming)"},
        {CSIDL_LOCAL_APPDATA, "Application data (local)"},
        {CSIDL_STARTMENU, "Start menu"},
        {CSIDL_PROGRAMS, "Start menu programs"},
        {CSIDL_STARTUP, "Startup"},
        {CSIDL_COMMON_DESKTOPDIRECTORY, "Public desktop"},
        {CSIDL_COMMON_DOCUMENTS, "Public documents"},
        {CSIDL_COMMON_STARTMENU, "Start menu for all users"},
        {CSIDL_COMMON_PROGRAMS, "Start menu programs for all users"},
        {CSIDL_COMMON_APPDATA, "Program data"},
        {CSIDL_PROFILES, "User profiles"},
        {CSIDL_PROGRAM_FILES, "Program files"},
        {CSIDL_PROGRAM_FILESX86, "Program files (x86)"},
        {CSIDL_PROGRAM_FILES_COMMON, "Common program files"},
        {CSIDL_WINDOWS, "Windows"},
        {CSIDL_SYSTEM, "System"},
        {CSIDL_SYSTEMX86, "System (x86)"},
    };
    std::vector<Entry> out;
    for (const auto& [csidl, name] : kKnown) {
        const QString path = fs.GetSpecialFolderPath(csidl);
        // A folder without a path gets no entry, so a row number is not a position in kKnown.
        if (!path.isEmpty())
            out.push_back({csidl, QString::fromLatin1(name), path});
    }
    return out;
}

DlgSpecFolder::DlgSpecFolder(const WinFs& fs, int lastChoice, QWidget* parent)
    : CDialog(kDialogId, parent), m_entries(KnownFolders(fs)), m_lastChoice(lastChoice)
{
    m_list = new QListWidget(this);
    SetDlgItemId(m_list, kListId);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(CreateStandardButtons(false));
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    setMinimumSize(420, 360);
}

bool DlgSpecFolder::OnInitDialog()
{
    setWindowTitle(LoadString(IDS_SPECIAL_FOLDERS));
    // Row 0 stays selected when m_lastChoice matches no entry, for instance because that folder
    // has no path on this computer.
    int select = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        m_list->addItem(e.name + QStringLiteral("  (") + e.path + u')');
        if (e.csidl == m_lastChoice)
            select = int(i);
    }
    if (!m_entries.empty())
        m_list->setCurrentRow(select);
    m_list->setFocus();
    return true;
}

bool DlgSpecFolder::OnOK()
{
    const int row = m_list->currentRow();
    // An empty list has current row -1, so OK is refused and m_choice keeps its old value.
    if (row < 0 || row >= int(m_entries.size()))
        return false;
    m_choice = {m_entries[size_t(row)].csidl, m_entries[size_t(row)].path};
    return true;
}

std::optional<SpecialFolderChoice> QtSpecialFolderService::ChooseSpecialFolder(QWidget* owner, int lastChoice)
{
    DlgSpecFolder dlg(m_fs, lastChoice, owner);
    if (dlg.DoModal() != IDOK)
        return std::nullopt;
    return dlg.m_choice;
}
