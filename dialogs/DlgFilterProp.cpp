/*
 * Shows the six lists and the comment of one filter in read-only boxes and lets each be changed
 * through its own button. The table in FindField ties a button to its edit, its member, its title
 * and its editor kind, and the other methods work through it. The editor's result goes straight
 * into the member and then into the edit, so OnOK has nothing to collect. For the same reason
 * Cancel does not undo an edit: the caller should take the members only after OK.
 */
#include "dialogs/DlgFilterProp.h"

#include "controls/FilterTextEditor.h"
#include "controls/WindowHelpers.h"
#include "model/FilterTexts.h"
#include "platform/MsgService.h"
#include "platform/Texts.h"
#include "platform/WinFs.h"
#include "platform/WinPath.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kWarnListMax = 259;
}

// Looks the button up in a table of seven rows and answers null for an id that is not there. A new
// field needs a row here, a group in the constructor and a place in the id ranges that PutTexts
// and OnInitDialog walk.
const DlgFilterProp::Field* DlgFilterProp::FindField(int buttonId)
{
    static const Field fields[] = {
        {IDC_FILTER_FILES_BUTTON, IDC_FILTER_FILES_EDIT, &DlgFilterProp::m_strApplyToFiles, IDL_FILTER_FILES,
         FILTER_TEXT_FILES, false},
        {IDC_FILTER_EXCEPT_FILES_BUTTON, IDC_FILTER_EXCEPT_FILES_EDIT, &DlgFilterProp::m_strExcludeFiles,
         IDL_FILTER_EXCEPT_FILES, FILTER_TEXT_FILES, false},
        {IDC_FILTER_FOLDERS_BUTTON, IDC_FILTER_FOLDERS_EDIT, &DlgFilterProp::m_strApplyToFolders, IDL_FILTER_FOLDERS,
         FILTER_TEXT_FOLDERS, true},
        {IDC_FILTER_EXCEPT_FOLDERS_BUTTON, IDC_FILTER_EXCEPT_FOLDERS_EDIT, &DlgFilterProp::m_strExcludeFolders,
         IDL_FILTER_EXCEPT_FOLDERS, FILTER_TEXT_FOLDERS, true},
        {IDC_FILTER_PROGRAMS_BUTTON, IDC_FILTER_PROGRAMS_EDIT, &DlgFilterProp::m_strApplyToPrograms,
         IDL_FILTER_PROGRAMS, FILTER_TEXT_PROGRAMS, false},
        {IDC_FILTER_EXCEPT_PROGRAMS_BUTTON, IDC_FILTER_EXCEPT_PROGRAMS_EDIT, &DlgFilterProp::m_strExcludePrograms,
         IDL_FILTER_EXCEPT_PROGRAMS, FILTER_TEXT_PROGRAMS, false},
        {IDC_FILTER_COMMENT_BUTTON, IDC_FILTER_COMMENT_EDIT, &DlgFilterProp::m_strComment, IDL_FILTER_COMMENT,
         FILTER_TEXT_COMMENT, false},
    };
    for (const Field& f : fields)
        if (f.button == buttonId)
            return &f;
    return nullptr;
}

// Both references are kept, not copied, so fs and placement must outlive the dialog. m_strName
// starts as the name for a new filter; the caller may replace it until OnInitDialog builds the
// caption from it.
DlgFilterProp::DlgFilterProp(const WinFs& fs, FilterEditorPlacement& placement, QWidget* parent)
    : CDialog(IDD_FILTER_PROP, parent), m_strName(GetLangString(IDL_FILTER_NEW_NAME)), m_fs(fs), m_placement(placement)
{
    // Groups: left column what the filter applies to, right column the
    // exceptions; the comment below.
    struct Group {
        int group, button, row, column;
    };
    static const Group groups[] = {{IDC_FILTER_FILES_GROUP, IDC_FILTER_FILES_BUTTON, 0, 0},
                                   {IDC_FILTER_EXCEPT_FILES_GROUP, IDC_FILTER_EXCEPT_FILES_BUTTON, 0, 1},
                                   {IDC_FILTER_FOLDERS_GROUP, IDC_FILTER_FOLDERS_BUTTON, 1, 0},
                                   {IDC_FILTER_EXCEPT_FOLDERS_GROUP, IDC_FILTER_EXCEPT_FOLDERS_BUTTON, 1, 1},
                                   {IDC_FILTER_PROGRAMS_GROUP, IDC_FILTER_PROGRAMS_BUTTON, 2, 0},
                                   {IDC_FILTER_EXCEPT_PROGRAMS_GROUP, IDC_FILTER_EXCEPT_PROGRAMS_BUTTON, 2, 1},
                                   {IDC_FILTER_COMMENT_GROUP, IDC_FILTER_COMMENT_BUTTON, 3, 0}};
    auto* grid = new QGridLayout;
    for (const Group& g : groups) {
        // Used without a null check: every button in groups must have a row in FindField's table.
        const Field* f = FindField(g.button);
        auto* box = new QGroupBox(this);
        SetDlgItemId(box, g.group);
        auto* edit = new QPlainTextEdit(box);
        SetDlgItemId(edit, f->edit);
        edit->setReadOnly(true);
        // Tab moves on to the next control instead of being taken by the text box.
        edit->setTabChangesFocus(true);
        auto* button = new QPushButton(QStringLiteral("..."), box);
        SetDlgItemId(button, g.button);
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
        auto* row = new QHBoxLayout(box);
        row->addWidget(edit, 1);
        row->addWidget(button, 0, Qt::AlignTop);
        // The comment's group spans both columns; the others take one each.
        grid->addWidget(box, g.row, g.column, 1, g.group == IDC_FILTER_COMMENT_GROUP ? 2 : 1);
        // The id is copied into the handler, since g is gone when the button is clicked.
        connect(button, &QPushButton::clicked, this, [this, id = g.button] { OnEditButton(id); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addWidget(CreateStandardButtons(true));
    resize(640, 520);
}

// Walks the button ids as one unbroken range, 1296 to 1302, and uses each row unchecked. An id
// inserted between them without a table row would be a null access here.
void DlgFilterProp::PutTexts()
{
    for (int button = IDC_FILTER_FILES_BUTTON; button <= IDC_FILTER_COMMENT_BUTTON; ++button) {
        const Field* f = FindField(button);
        static_cast<QPlainTextEdit*>(GetDlgItem(f->edit))->setPlainText(this->*(f->member));
    }
}

bool DlgFilterProp::OnInitDialog()
{
    setWindowTitle(FormatMsg(GetLangString(IDL_FILTER_CAPTION), {m_strName}));
    // Group ids and title texts are both counted up from their first one, so the seven of each
    // must be consecutive and in the same order.
    for (int i = 0; i < 7; ++i)
        GetDlgItem(IDC_FILTER_FILES_GROUP + i)->setProperty("title", GetLangString(IDL_FILTER_FILES + i));
    PutTexts();
    return true;
}

bool DlgFilterProp::OnOK()
{
    // The edits cannot be typed into: the members already hold every text.
    return true;
}

void DlgFilterProp::OnEditButton(int buttonId)
{
    const Field* f = FindField(buttonId);
    if (!f)
        return;
    // The editor works on a copy, so the member keeps its old text when the editor is cancelled.
    QString text = this->*(f->member);
    if (!DoEditFilterText(this, GetLangString(f->title), m_placement, text, f->kind))
        return;
    this->*(f->member) = text;
    static_cast<QPlainTextEdit*>(GetDlgItem(f->edit))->setPlainText(text);
    // Only the two folder fields warn. The text is already stored by now; the message informs and
    // takes nothing back.
    if (f->warn)
        WarnNetworkFolders(text);
}

// Collects the first two characters of each item whose drive is remote; empty items and items
// without a drive are passed over. Two items on Z: give "Z:,Z:", since duplicates are not merged.
QString NetworkDrivesOfList(const WinFs& fs, const QString& list)
{
    QString warn;
    ForEachFilterListItem(list, [&](QStringView item) {
        if (item.isEmpty())
            return true;
        const int drive = GetDrive(item[0]);
        if (drive < 0 || fs.GetDriveType(drive) != DRIVE_REMOTE)
            return true;
        // Named once per item, as written.
        const QString prefix = item.left(2).toString();
        // The longer list is built aside and taken only if it fits, so the result never ends in
        // half a drive. With two characters per drive and a comma between, 86 drives make 257
        // characters; the 87th would make 260 and is left out.
        const QString next = warn.isEmpty() ? prefix : warn + u',' + prefix;
        if (next.size() > kWarnListMax)
            return false;
        warn = next;
        return true;
    });
    return warn;
}

// Without network drives no message appears and the result is empty.
QString DlgFilterProp::WarnNetworkFolders(const QString& list)
{
    const QString drives = NetworkDrivesOfList(m_fs, list);
    if (!drives.isEmpty())
        MsgFmt(this, MB_OK | MB_ICONINFORMATION, IDL_FILTER_NETWORK_DRIVES, {drives});
    return drives;
}
