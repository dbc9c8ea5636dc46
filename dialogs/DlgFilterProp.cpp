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

const DlgFilterProp::Field* DlgFilterProp::FindField(int buttonId)
{
    static const Field fields[] = {
        {1296, 3225, &DlgFilterProp::m_strApplyToFiles, 40416, FILTER_TEXT_FILES, false},
        {1297, 3224, &DlgFilterProp::m_strExcludeFiles, 40419, FILTER_TEXT_FILES, false},
        {1298, 3226, &DlgFilterProp::m_strApplyToFolders, 40417, FILTER_TEXT_FOLDERS, true},
        {1299, 3227, &DlgFilterProp::m_strExcludeFolders, 40420, FILTER_TEXT_FOLDERS, true},
        {1300, 3228, &DlgFilterProp::m_strApplyToPrograms, 40418, FILTER_TEXT_PROGRAMS, false},
        {1301, 3229, &DlgFilterProp::m_strExcludePrograms, 40421, FILTER_TEXT_PROGRAMS, false},
        {1302, 3231, &DlgFilterProp::m_strComment, 40422, FILTER_TEXT_COMMENT, false},
    };
    for (const Field& f : fields)
        if (f.button == buttonId)
            return &f;
    return nullptr;
}

DlgFilterProp::DlgFilterProp(const WinFs& fs, FilterEditorPlacement& placement, QWidget* parent)
    : CDialog(IDD_FILTER_PROP, parent), m_strName(GetLangString(40202)), m_fs(fs), m_placement(placement)
{
    // Groups: left column what the filter applies to, right column the
    // exceptions; the comment below.
    struct Group {
        int group, button, row, column;
    };
    static const Group groups[] = {{1376, 1296, 0, 0}, {1379, 1297, 0, 1}, {1377, 1298, 1, 0}, {1380, 1299, 1, 1},
                                   {1378, 1300, 2, 0}, {1381, 1301, 2, 1}, {1382, 1302, 3, 0}};
    auto* grid = new QGridLayout;
    for (const Group& g : groups) {
        const Field* f = FindField(g.button);
        auto* box = new QGroupBox(this);
        SetDlgItemId(box, g.group);
        auto* edit = new QPlainTextEdit(box);
        SetDlgItemId(edit, f->edit);
        edit->setReadOnly(true);
        edit->setTabChangesFocus(true);
        auto* button = new QPushButton(QStringLiteral("..."), box);
        SetDlgItemId(button, g.button);
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
        auto* row = new QHBoxLayout(box);
        row->addWidget(edit, 1);
        row->addWidget(button, 0, Qt::AlignTop);
        grid->addWidget(box, g.row, g.column, 1, g.group == 1382 ? 2 : 1);
        connect(button, &QPushButton::clicked, this, [this, id = g.button] { OnEditButton(id); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addWidget(CreateStandardButtons(true));
    resize(640, 520);
}

void DlgFilterProp::PutTexts()
{
    for (int button = 1296; button <= 1302; ++button) {
        const Field* f = FindField(button);
        static_cast<QPlainTextEdit*>(GetDlgItem(f->edit))->setPlainText(this->*(f->member));
    }
}

bool DlgFilterProp::OnInitDialog()
{
    setWindowTitle(FormatMsg(GetLangString(40414), {m_strName}));
    for (int i = 0; i < 7; ++i)
        GetDlgItem(1376 + i)->setProperty("title", GetLangString(40416 + i));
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
    QString text = this->*(f->member);
    if (!DoEditFilterText(this, GetLangString(f->title), m_placement, text, f->kind))
        return;
    this->*(f->member) = text;
    static_cast<QPlainTextEdit*>(GetDlgItem(f->edit))->setPlainText(text);
    if (f->warn)
        WarnNetworkFolders(text);
}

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
        const QString next = warn.isEmpty() ? prefix : warn + u',' + prefix;
        if (next.size() > kWarnListMax)
            return false;
        warn = next;
        return true;
    });
    return warn;
}

QString DlgFilterProp::WarnNetworkFolders(const QString& list)
{
    const QString drives = NetworkDrivesOfList(m_fs, list);
    if (!drives.isEmpty())
        MsgFmt(this, MB_OK | MB_ICONINFORMATION, 40467, {drives});
    return drives;
}
