/*
 * Shows the protection wizard as a QWizard, while ProtectionWizardRun decides what the pages
 * contain and which one comes next. A page's RunHandler copies its controls into a fields struct
 * and calls the run; on showing it writes the struct back to the controls, on leaving it returns a
 * code that keeps the page, closes the sheet or moves on. QWizard knows the pages by their page
 * bits, the run and the resources by dialog ids, so the two are converted at each crossing.
 * RunProtectionWizard starts the run, shows the sheet modally and applies the outcome after the
 * sheet is gone.
 */
#include "dialogs/ProtectionWizardDlg.h"

#include "controls/BrowseService.h"
#include "controls/Dialog.h"
#include "controls/HelpService.h"
#include "controls/HistComboBox.h"
#include "controls/ModalRunner.h"
#include "controls/WindowHelpers.h"
#include "model/FolderPwList.h"
#include "platform/Crypto.h"
#include "platform/MsgService.h"
#include "platform/Texts.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int kPathComboChars = 40;

// A note under a radio starts where the radio's text does.
constexpr int kNoteIndent = 54;

constexpr const char* kHistoryName = "QSW_SelectFolder";

// Shared by all QtProtectionWizard objects. The modal loop goes on handling events, so a second
// request can arrive while a wizard is open; this flag turns it away.
bool s_running = false;
} // namespace

// --- what every page shares

QSWPageCommon::QSWPageCommon(ProtectionWizardRun& run, CProtectionSheet& sheet, int dialogId)
    : m_run(run), m_sheet(sheet), m_dialogId(dialogId), m_bit(WizardDialogIdToPageBit(dialogId))
{
    setObjectName(QStringLiteral("Dlg%1").arg(dialogId));
    auto* lay = new QVBoxLayout(this);
    m_radios = new QButtonGroup(this);
    auto* band = new QFrame(this);
    band->setFrameShape(QFrame::StyledPanel);
    band->setFrameShadow(QFrame::Sunken);
    band->setMinimumHeight(40);
    auto* bandLayout = new QHBoxLayout(band);
    m_header = new QLabel(band);
    m_header->setTextFormat(Qt::RichText);
    SetDlgItemId(m_header, IDC_WIZ_HEADER);
    bandLayout->addWidget(m_header);
    lay->addWidget(band);
}

// The leading :: is needed, because inside the class this member hides the free function of the
// same name.
QWidget* QSWPageCommon::GetDlgItem(int controlId) const
{
    return ::GetDlgItem(this, controlId);
}

// The cast holds because the constructor installs a QVBoxLayout on the page; a page that put in
// another kind of layout would break it.
QVBoxLayout* QSWPageCommon::Layout() const
{
    return static_cast<QVBoxLayout*>(layout());
}

// The label reads rich text, so the header has to be escaped or its own characters could act as
// markup. The cut comes before the escaping: a text of 300 characters keeps its first 255, and no
// escape sequence can be split in the middle.
void QSWPageCommon::SetWizardHeader(const QString& text)
{
    m_header->setText(QStringLiteral("<b>") + text.left(255).toHtmlEscaped() + QStringLiteral("</b>"));
}

void QSWPageCommon::SetLabelText(int id, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(id)))
        label->setText(text);
}

QLabel* QSWPageCommon::AddLabel(int id, const QString& text)
{
    auto* label = new QLabel(text, this);
    // Paths and names are shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (id)
        SetDlgItemId(label, id);
    layout()->addWidget(label);
    return label;
}

QRadioButton* QSWPageCommon::AddRadio(int id, int textId, int iconId)
{
    auto* row = new QHBoxLayout;
    auto* radio = new QRadioButton(GetLangString(textId), this);
    SetDlgItemId(radio, id);
    if (iconId) {
        auto* icon = new QLabel(this);
        icon->setPixmap(LoadIconResource(iconId).pixmap(24, 24));
        icon->setFixedSize(28, 28);
        row->addWidget(icon);
    } else {
        // The same column as an icon, so that every radio lines up.
        auto* gap = new QWidget(this);
        gap->setFixedSize(28, 28);
        row->addWidget(gap);
    }
    row->addWidget(radio, 1);
    AddToChoice(radio);
    Layout()->addLayout(row);
    return radio;
}

// Qt makes radios exclude each other by themselves only when they share a parent. The group does
// it across parents, which the Empty radio needs, as it sits in a frame of its own.
void QSWPageCommon::AddToChoice(QRadioButton* radio)
{
    m_radios->addButton(radio);
}

// An id that is not on the page, or is not a button, counts as unchecked.
bool QSWPageCommon::IsChecked(int id) const
{
    auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    return b && b->isChecked();
}

// Checking a radio unchecks the others of its choice, so callers set just the chosen one. A change
// made here does not emit clicked, so handlers tied to clicks do not run and callers must do that
// work themselves.
void QSWPageCommon::SetChecked(int id, bool on)
{
    if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
        b->setChecked(on);
}

// QWizard asks this both to move on and to choose between Next and Finish. A jump that
// validatePage has just stored comes first; otherwise the run names the page after this one. A bit
// of 0 means there is none and becomes -1, QWizard's sign for a last page.
int QSWPageCommon::nextId() const
{
    if (m_jumpBit)
        return int(m_jumpBit);
    const unsigned next = WizardDialogIdToPageBit(m_run.GetNextPageId(m_bit));
    return next ? int(next) : -1;
}

// Called each time the page becomes current, going forward or back. InitPage runs on the first
// visit only, while the fields are filled again on every visit. A jump left from an earlier exit
// is dropped, so that the run decides the next page afresh.
void QSWPageCommon::OnSetActive()
{
    m_run.SetOwner(this);
    if (!m_initialised) {
        m_initialised = true;
        m_run.InitPage(m_dialogId);
    }
    m_jumpBit = 0;
    RunHandler(false);
}

// QWizard calls this for both Next and Finish, and false keeps it where it is. A closing result
// also returns false: the sheet has already been rejected, and QWizard must not move on as well.
bool QSWPageCommon::validatePage()
{
    m_run.SetOwner(this);
    const int result = RunHandler(true);
    if (result == kWizClosed) {
        m_sheet.SimulateWizardCancel();
        return false;
    }
    if (result == kWizKeepPage)
        return false;
    // The two special results are gone by now, so a positive value is the dialog id of a page to
    // jump to. Its bit is kept for nextId, which QWizard calls right after this; any other value
    // clears the jump and leaves the normal order.
    m_jumpBit = result > 0 ? WizardDialogIdToPageBit(result) : 0;
    return true;
}

// --- the pages, one class each; only the sheet makes them

namespace {

// Page 524: the folder or file, typed (with its history) or browsed for.
class QSWPageSelectFolder : public QSWPageCommon {
public:
    QSWPageSelectFolder(ProtectionWizardRun& run, CProtectionSheet& sheet);

private:
    int RunHandler(bool leaving) override;
    // The two browse buttons: a chosen path is taken and the wizard moves on.
    void OnSelectFolderCommand(int id);

    CHistComboBox* m_combo = nullptr;
};

QSWPageSelectFolder::QSWPageSelectFolder(ProtectionWizardRun& run, CProtectionSheet& sheet)
    : QSWPageCommon(run, sheet, IDD_WIZ_SELECT_FOLDER)
{
    SetWizardHeader(GetLangString(IDL_WIZ_SELECT_HEADER));
    AddLabel(IDC_WIZ_PATH_LABEL, GetLangString(IDL_WIZ_PATH_LABEL));
    m_combo = new CHistComboBox(this);
    SetDlgItemId(m_combo, IDC_WIZ_PATH_COMBO);
    m_combo->setEditable(true);
    // A long path of the history is no reason to widen the wizard.
    KeepComboWidth(m_combo, kPathComboChars);
    m_combo->Init(QString::fromLatin1(kHistoryName), CHistComboBox::HCB_IGNORECASE);
    // Empties the edit after Init; RunHandler fills in a path when the run sets setComboText.
    m_combo->SetWindowText(QString());
    Layout()->addWidget(m_combo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (const auto& [id, textId] :
         {std::pair{IDC_WIZ_BROWSE_FOLDER, IDL_BROWSE_FOLDER}, std::pair{IDC_WIZ_BROWSE_FILE, IDL_BROWSE_FILE}}) {
        auto* b = new QPushButton(GetLangString(textId), this);
        SetDlgItemId(b, id);
        // A focused auto-default button would become the dialog's default and take the Enter key
        // from Next.
        b->setAutoDefault(false);
        // The id is captured by a copy with an initialiser, since a name from a structured binding
        // cannot be captured plainly in C++17.
        connect(b, &QPushButton::clicked, this, [this, id = id] { OnSelectFolderCommand(id); });
        buttons->addWidget(b);
    }
    Layout()->addLayout(buttons);
    Layout()->addStretch(1);
    AddLabel(IDC_WIZ_DROP_NOTE, GetLangString(IDL_WIZ_DROP_NOTE));
}

int QSWPageSelectFolder::RunHandler(bool leaving)
{
    SelectFolderFields f;
    f.comboText = m_combo->GetWindowText();
    const int r = Run().SelectFolderPage(f, leaving);
    if (!leaving) {
        // The typed text stays as it is unless the run asks for a change, so coming back to the
        // page does not lose it.
        if (f.setComboText)
            m_combo->SetWindowText(f.comboText);
        // When only locking is offered, the page speaks of folders alone: header and label change,
        // and the button for files is hidden.
        if (f.lockOnly) {
            SetWizardHeader(GetLangString(IDL_WIZ_SELECT_FOLDER_HEADER));
            SetLabelText(IDC_WIZ_PATH_LABEL, GetLangString(IDL_WIZ_FOLDER_PATH_LABEL));
        }
        ShowDlgItem(this, IDC_WIZ_BROWSE_FILE, !f.lockOnly);
    } else if (r == kWizGoOn) {
        // Reached only when the run lets the page go on. A refused path, or one that led to a jump
        // or closed the wizard, is not saved to the history from here.
        m_combo->SaveHistory();
    }
    return r;
}

// A chosen path is put into the field and then Next is simulated, so it passes the same checks in
// RunHandler as a typed one. If the run refuses it, it stays in the field to be corrected.
// Cancelling the browse dialog changes nothing.
void QSWPageSelectFolder::OnSelectFolderCommand(int id)
{
    const QString text = m_combo->GetWindowText();
    std::optional<QString> chosen;
    if (id == IDC_WIZ_BROWSE_FOLDER) {
        BrowseFolderRequest request;
        request.path = text;
        chosen = GetBrowseService()->BrowseForFolder(this, request);
    } else {
        BrowseFileRequest request;
        request.path = text;
        request.startFolder = Run().BrowseStartFolder(text);
        chosen = GetBrowseService()->BrowseForFile(this, request);
    }
    if (!chosen)
        return;
    m_combo->SetWindowText(*chosen);
    Sheet().SimulateNext();
}

// Page 532: lock with a password, or restrict.
class QSWPageMethod : public QSWPageCommon {
public:
    QSWPageMethod(ProtectionWizardRun& run, CProtectionSheet& sheet);

private:
    int RunHandler(bool leaving) override;
};

QSWPageMethod::QSWPageMethod(ProtectionWizardRun& run, CProtectionSheet& sheet)
    : QSWPageCommon(run, sheet, IDD_WIZ_METHOD)
{
    SetWizardHeader(GetLangString(IDL_WIZ_METHOD_HEADER));
    AddLabel(IDC_WIZ_METHOD_QUESTION, GetLangString(IDL_WIZ_METHOD_QUESTION));
    AddRadio(IDC_WIZ_LOCK, IDL_WIZ_LOCK);
    AddLabel(IDC_WIZ_FILE_NOTE, GetLangString(IDL_WIZ_FILE_NOTE))->setIndent(kNoteIndent);
    AddRadio(IDC_WIZ_RESTRICT, IDL_WIZ_RESTRICT);
    AddLabel(IDC_WIZ_RESTRICT_NOTE, GetLangString(IDL_WIZ_RESTRICT_NOTE))->setIndent(kNoteIndent);
    Layout()->addStretch(1);
}

int QSWPageMethod::RunHandler(bool leaving)
{
    MethodFields f;
    f.lockChecked = IsChecked(IDC_WIZ_LOCK);
    // The Lock radio itself remembers whether the path is a file: the showing call disables it for
    // a file, and the leaving call reads that back here. Disabling it for some other reason would
    // make the run take a folder for a file. On the first showing it is still enabled, so the run
    // is given false.
    f.isFile = !GetDlgItem(IDC_WIZ_LOCK)->isEnabled();
    const int r = Run().MethodPage(f, leaving);
    if (!leaving) {
        EnableDlgItem(this, IDC_WIZ_LOCK, !f.isFile);
        ShowDlgItem(this, IDC_WIZ_FILE_NOTE, f.isFile);
        // One call is enough for both radios, as the group unchecks the other.
        SetChecked(f.lockChecked ? IDC_WIZ_LOCK : IDC_WIZ_RESTRICT, true);
        SetLabelText(IDC_WIZ_METHOD_QUESTION, f.question);
    }
    return r;
}

// Page 540: the user the restriction is for.
class QSWPageUser : public QSWPageCommon {
public:
    QSWPageUser(ProtectionWizardRun& run, CProtectionSheet& sheet);

private:
    int RunHandler(bool leaving) override;

    QListWidget* m_list = nullptr;
};

QSWPageUser::QSWPageUser(ProtectionWizardRun& run, CProtectionSheet& sheet) : QSWPageCommon(run, sheet, IDD_WIZ_USER)
{
    SetWizardHeader(GetLangString(IDL_WIZ_USER_HEADER));
    AddLabel(IDC_WIZ_LABEL, GetLangString(IDL_WIZ_USER_LABEL));
    m_list = new QListWidget(this);
    SetDlgItemId(m_list, IDC_WIZ_USERS);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    Layout()->addWidget(m_list, 1);
}

int QSWPageUser::RunHandler(bool leaving)
{
    UserFields f;
    // Read before the list is rebuilt below: clear() deletes the items, and these pointers must
    // not be used after it. With no row selected, selectedUser keeps the default of the struct.
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (!selected.isEmpty())
        f.selectedUser = uint16_t(selected.first()->data(Qt::UserRole).toUInt());
    const int r = Run().UserPage(f, leaving);
    if (!leaving) {
        SetLabelText(IDC_WIZ_LABEL, f.label);
        m_list->clear();
        for (const UserRow& row : f.rows) {
            auto* item = new QListWidgetItem(row.text, m_list);
            // The user's number travels with the row, so the choice does not depend on the row's
            // position or text. A row with user 7 in third place is read back as 7, not as 2.
            item->setData(Qt::UserRole, row.user);
            // The run names the user to select, which may be the one read above. When no row
            // matches, nothing is selected.
            if (row.user == f.selectedUser) {
                m_list->setCurrentItem(item);
                item->setSelected(true);
            }
        }
    }
    return r;
}

// What the visibility and access pages share: the question over the value
// radios, the description of the chosen value under them, and the handler.
class QSWPageRestrict : public QSWPageCommon {
protected:
    // Adds the question; the page adds its radios, then the description.
    QSWPageRestrict(ProtectionWizardRun& run, CProtectionSheet& sheet, int dialogId, int questionId);
    // A value radio that shows its description when clicked.
    void AddRestrictRadio(int id, int textId, int iconId = 0);
    void ShowDescriptionOnClick(QRadioButton* radio, int id);
    void AddDescription();
    // The Empty value can be offered (only the visibility page has it).
    virtual void EnableEmpty(bool /*enable*/) {}

private:
    int RunHandler(bool leaving) override;
    bool IsVisibility() const { return GetDlgId() == IDD_WIZ_VISIBILITY; }
    void ShowRestrictDescription(int radioId);

    QLabel* m_question = nullptr;
};

// The question starts empty, because its wording comes from the run each time the page is shown.
QSWPageRestrict::QSWPageRestrict(ProtectionWizardRun& run, CProtectionSheet& sheet, int dialogId, int questionId)
    : QSWPageCommon(run, sheet, dialogId)
{
    m_question = AddLabel(questionId, QString());
}

void QSWPageRestrict::AddRestrictRadio(int id, int textId, int iconId)
{
    ShowDescriptionOnClick(AddRadio(id, textId, iconId), id);
}

// Tied to clicked, so it answers the person's choice only; RunHandler shows the description itself
// after it has checked a radio from code.
void QSWPageRestrict::ShowDescriptionOnClick(QRadioButton* radio, int id)
{
    connect(radio, &QRadioButton::clicked, this, [this, id] { ShowRestrictDescription(id); });
}

void QSWPageRestrict::AddDescription()
{
    auto* group = new QGroupBox(GetLangString(IDL_DESCRIPTION_TITLE), this);
    SetDlgItemId(group, IDC_WIZ_DESCRIPTION_TITLE);
    auto* groupLayout = new QVBoxLayout(group);
    auto* description = new QLabel(group);
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    description->setMinimumHeight(36);
    SetDlgItemId(description, IDC_WIZ_DESCRIPTION);
    groupLayout->addWidget(description);
    Layout()->addWidget(group);
    Layout()->addStretch(1);
}

// One handler serves both pages. The dialog id picks the half of the attributes, and
// RestrictRadioOf turns a value of that half into a radio id, so the value loop and the write-back
// use the same mapping.
int QSWPageRestrict::RunHandler(bool leaving)
{
    const AttrHalf vis = IsVisibility() ? AttrHalf::Visibility : AttrHalf::Access;
    RestrictFields f;
    // Tries the values 0 to 3 and keeps the one whose radio is checked: if that is the radio for
    // 2, f.value becomes 2. The radios exclude each other, so at most one matches; with none
    // checked the default of the struct stands.
    for (uint8_t v = 0; v < 4; ++v)
        if (IsChecked(RestrictRadioOf(vis, v)))
            f.value = v;
    const int r = Run().RestrictPage(f, vis, leaving);
    if (!leaving) {
        m_question->setText(f.question);
        // Does nothing on the access page, which does not override it.
        EnableEmpty(f.emptyEnabled);
        const int radio = RestrictRadioOf(vis, f.value);
        SetChecked(radio, true);
        ShowRestrictDescription(radio);
    }
    return r;
}

// The run answers a radio id with the id of a text, and the page loads that text in the current
// language.
void QSWPageRestrict::ShowRestrictDescription(int radioId)
{
    SetLabelText(IDC_WIZ_DESCRIPTION, GetLangString(Run().ShowRestrictDescription(radioId)));
}

// Page 525: visibility.
class QSWPageVisibility : public QSWPageRestrict {
public:
    QSWPageVisibility(ProtectionWizardRun& run, CProtectionSheet& sheet);

private:
    void EnableEmpty(bool enable) override;
};

QSWPageVisibility::QSWPageVisibility(ProtectionWizardRun& run, CProtectionSheet& sheet)
    : QSWPageRestrict(run, sheet, IDD_WIZ_VISIBILITY, IDC_WIZ_VIS_QUESTION)
{
    SetWizardHeader(GetLangString(IDL_WIZ_VISIBILITY_HEADER));
    AddRestrictRadio(IDC_VIS_DEFAULT, IDL_VALUE_DEFAULT);
    AddRestrictRadio(IDC_VIS_VISIBLE, IDL_VALUE_VISIBLE, 261);
    // The Empty row lives in its frame, so that both can be disabled.
    auto* frame = new QFrame(this);
    SetDlgItemId(frame, IDC_WIZ_EMPTY_FRAME);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(frame);
    icon->setPixmap(LoadIconResource(262).pixmap(24, 24));
    icon->setFixedSize(28, 28);
    SetDlgItemId(icon, IDC_WIZ_EMPTY_ICON);
    // AddRadio would make the page the parent, so the steps it takes are done by hand here: the
    // id, the shared choice and the click handler. Without AddToChoice, Empty and another value
    // could be checked together.
    auto* radio = new QRadioButton(GetLangString(IDL_VALUE_EMPTY), frame);
    SetDlgItemId(radio, IDC_VIS_EMPTY);
    AddToChoice(radio);
    ShowDescriptionOnClick(radio, IDC_VIS_EMPTY);
    row->addWidget(icon);
    row->addWidget(radio, 1);
    Layout()->addWidget(frame);
    AddRestrictRadio(IDC_VIS_HIDDEN, IDL_VALUE_HIDDEN, 263);
    AddDescription();
}

// All three are set in both directions. Disabling the frame greys its children too, but a child
// that was disabled by itself stays so when only the frame is enabled again.
void QSWPageVisibility::EnableEmpty(bool enable)
{
    for (int id : {IDC_VIS_EMPTY, IDC_WIZ_EMPTY_ICON, IDC_WIZ_EMPTY_FRAME})
        EnableDlgItem(this, id, enable);
}

// Page 526: access.
class QSWPageAccess : public QSWPageRestrict {
public:
    QSWPageAccess(ProtectionWizardRun& run, CProtectionSheet& sheet);
};

QSWPageAccess::QSWPageAccess(ProtectionWizardRun& run, CProtectionSheet& sheet)
    : QSWPageRestrict(run, sheet, IDD_WIZ_ACCESS, IDC_WIZ_ACC_QUESTION)
{
    SetWizardHeader(GetLangString(IDL_WIZ_ACCESS_HEADER));
    AddRestrictRadio(IDC_ACC_DEFAULT, IDL_VALUE_DEFAULT);
    AddRestrictRadio(IDC_ACC_FULL, IDL_VALUE_FULL_ACCESS, 260);
    AddRestrictRadio(IDC_ACC_READ_ONLY, IDL_VALUE_READ_ONLY, 259);
    AddRestrictRadio(IDC_ACC_NO_ACCESS, IDL_VALUE_NO_ACCESS, 258);
    AddDescription();
}

// Page 539: which of the folder's passwords to update, or a new one.
class QSWPageSelectPassword : public QSWPageCommon {
public:
    QSWPageSelectPassword(ProtectionWizardRun& run, CProtectionSheet& sheet);

private:
    int RunHandler(bool leaving) override;
};

QSWPageSelectPassword::QSWPageSelectPassword(ProtectionWizardRun& run, CProtectionSheet& sheet)
    : QSWPageCommon(run, sheet, IDD_WIZ_SELECT_PASSWORD)
{
    SetWizardHeader(GetLangString(IDL_WIZ_SELECT_PASSWORD_HEADER));
    AddLabel(IDC_WIZ_LABEL, GetLangString(IDL_WIZ_SELECT_PASSWORD_LABEL));
    // Radios for the largest possible number of entries are made once, with ids that follow one
    // another; RunHandler then shows as many as there are texts. They need no button group, as
    // they share the page as parent and so exclude each other already.
    for (int i = 0; i < FOLDER_PW_MAX_ENTRIES; ++i) {
        auto* radio = new QRadioButton(this);
        SetDlgItemId(radio, IDC_WIZ_FIRST_PASSWORD_RADIO + i);
        Layout()->addWidget(radio);
    }
    Layout()->addStretch(1);
}

int QSWPageSelectPassword::RunHandler(bool leaving)
{
    SelectPasswordFields f;
    // The index counts from 0, so the radio with the first id gives 0 and the next gives 1.
    for (int i = 0; i < FOLDER_PW_MAX_ENTRIES; ++i)
        if (IsChecked(IDC_WIZ_FIRST_PASSWORD_RADIO + i))
            f.checked = i;
    const int r = Run().SelectPasswordPage(f, leaving);
    if (!leaving) {
        SetLabelText(IDC_WIZ_LABEL, f.label);
        for (int i = 0; i < FOLDER_PW_MAX_ENTRIES; ++i) {
            auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(IDC_WIZ_FIRST_PASSWORD_RADIO + i));
            // With two texts, radios 0 and 1 are shown and labelled and those from 2 on are
            // hidden. The pointer needs no check, as the constructor made a radio for each index
            // of this loop.
            radio->setVisible(i < f.radios.size());
            if (i < f.radios.size())
                radio->setText(f.radios[i]);
        }
        SetChecked(IDC_WIZ_FIRST_PASSWORD_RADIO + f.checked, true);
    }
    return r;
}

// Page 537: the password, typed twice, or deleted.
class QSWPageSetPassword : public QSWPageCommon {
public:
    QSWPageSetPassword(ProtectionWizardRun& run, CProtectionSheet& sheet);

private:
    int RunHandler(bool leaving) override;
    // Show the passwords in clear, and delete.
    void OnSetPasswordCommand(int id);
};

QSWPageSetPassword::QSWPageSetPassword(ProtectionWizardRun& run, CProtectionSheet& sheet)
    : QSWPageCommon(run, sheet, IDD_WIZ_SET_PASSWORD)
{
    // The header is set when the page is shown: new or existing password.
    AddLabel(IDC_WIZ_LABEL, GetLangString(IDL_WIZ_SET_PASSWORD_LABEL));
    auto* grid = new QGridLayout;
    int row = 0;
    for (const auto& [labelId, editId, textId] :
         {std::tuple{IDC_WIZ_PASSWORD_LABEL, IDC_WIZ_PASSWORD, IDL_WIZ_PASSWORD},
          std::tuple{IDC_WIZ_CONFIRM_LABEL, IDC_WIZ_CONFIRM, IDL_WIZ_CONFIRM}}) {
        auto* label = new QLabel(GetLangString(textId), this);
        SetDlgItemId(label, labelId);
        auto* edit = new QLineEdit(this);
        SetDlgItemId(edit, editId);
        edit->setEchoMode(QLineEdit::Password);
        // The buddy lets a shortcut letter in the label move the focus to its edit.
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    Layout()->addLayout(grid);
    auto* show = new QCheckBox(GetLangString(IDL_SHOW_PASSWORDS), this);
    SetDlgItemId(show, IDC_WIZ_SHOW_PASSWORDS);
    connect(show, &QCheckBox::clicked, this, [this] { OnSetPasswordCommand(IDC_WIZ_SHOW_PASSWORDS); });
    Layout()->addWidget(show);
    Layout()->addStretch(1);
    auto* del = new QPushButton(GetLangString(IDL_WIZ_DELETE), this);
    SetDlgItemId(del, IDC_WIZ_DELETE);
    del->setAutoDefault(false);
    connect(del, &QPushButton::clicked, this, [this] { OnSetPasswordCommand(IDC_WIZ_DELETE); });
    auto* delRow = new QHBoxLayout;
    delRow->addWidget(del);
    delRow->addStretch(1);
    Layout()->addLayout(delRow);
}

int QSWPageSetPassword::RunHandler(bool leaving)
{
    auto* first = qobject_cast<QLineEdit*>(GetDlgItem(IDC_WIZ_PASSWORD));
    auto* second = qobject_cast<QLineEdit*>(GetDlgItem(IDC_WIZ_CONFIRM));
    SetPasswordFields f;
    // The edits are read only when the page is left. On showing, the struct goes to the run blank
    // and comes back filled, so whatever was in the edits is replaced by what the run gives.
    if (leaving) {
        f.first = first->text();
        f.second = second->text();
    }
    const int r = Run().SetPasswordPage(f, leaving);
    if (!leaving) {
        SetLabelText(IDC_WIZ_LABEL, f.label);
        first->setText(f.first);
        second->setText(f.second);
        SecureWipe(f.first);
        SecureWipe(f.second);
        SetWizardHeader(GetLangString(f.headerId));
        ShowDlgItem(this, IDC_WIZ_DELETE, f.deleteShown);
    } else if (r == kWizKeepPage) {
        // The run refused the entries, so the focus goes back to the first field for another try.
        first->setFocus();
    }
    return r;
}

// The check box has already changed when clicked arrives, so its state here is the new one, and
// both edits follow it together. For Delete, the run gets this page as owner before it acts; when
// it answers true, the sheet closes by the cancel path, and on false the page stays open.
void QSWPageSetPassword::OnSetPasswordCommand(int id)
{
    if (id == IDC_WIZ_SHOW_PASSWORDS) {
        const QLineEdit::EchoMode mode = IsChecked(IDC_WIZ_SHOW_PASSWORDS) ? QLineEdit::Normal : QLineEdit::Password;
        for (int edit : {IDC_WIZ_PASSWORD, IDC_WIZ_CONFIRM})
            qobject_cast<QLineEdit*>(GetDlgItem(edit))->setEchoMode(mode);
        return;
    }
    if (id == IDC_WIZ_DELETE) {
        Run().SetOwner(this);
        if (Run().OnDeletePassword())
            Sheet().SimulateWizardCancel();
    }
}

// Page 538: who the password is for, the access it gives and its options.
class QSWPagePasswordProperties : public QSWPageCommon {
public:
    QSWPagePasswordProperties(ProtectionWizardRun& run, CProtectionSheet& sheet);

private:
    int RunHandler(bool leaving) override;
    // Keeps one of the local and network boxes checked.
    void OnPasswordPropertiesCommand(int id);
};

QSWPagePasswordProperties::QSWPagePasswordProperties(ProtectionWizardRun& run, CProtectionSheet& sheet)
    : QSWPageCommon(run, sheet, IDD_WIZ_PASSWORD_PROPS)
{
    SetWizardHeader(GetLangString(IDL_WIZ_PROPERTIES_HEADER));
    AddLabel(IDC_WIZ_LABEL, GetLangString(IDL_WIZ_PROPERTIES_LABEL));
    auto addGroup = [&](int id, int textId) {
        auto* g = new QGroupBox(GetLangString(textId), this);
        SetDlgItemId(g, id);
        // The group owns this layout, and addBox reaches it through g->layout(), so a group has to
        // come from addGroup before boxes are added to it.
        new QVBoxLayout(g);
        return g;
    };
    auto addBox = [&](QGroupBox* g, int id, int textId, bool radio) {
        QAbstractButton* b = radio ? static_cast<QAbstractButton*>(new QRadioButton(GetLangString(textId), g))
                                   : new QCheckBox(GetLangString(textId), g);
        SetDlgItemId(b, id);
        g->layout()->addWidget(b);
        // Radios need no handler, as the two in the access group exclude each other through their
        // common parent. Check boxes all report here, but the handler acts on the local and
        // network ones alone.
        if (!radio)
            connect(b, &QAbstractButton::clicked, this, [this, id] { OnPasswordPropertiesCommand(id); });
    };
    auto* top = new QHBoxLayout;
    QGroupBox* who = addGroup(IDC_WIZ_WHO_GROUP, IDL_WIZ_WHO_GROUP);
    addBox(who, IDC_WIZ_LOCAL, IDL_WIZ_LOCAL, false);
    addBox(who, IDC_WIZ_NETWORK, IDL_WIZ_NETWORK, false);
    QGroupBox* access = addGroup(IDC_WIZ_ACCESS_GROUP, IDL_WIZ_ACCESS_GROUP);
    addBox(access, IDC_WIZ_FULL, IDL_WIZ_FULL, true);
    addBox(access, IDC_WIZ_READ_ONLY, IDL_WIZ_READ_ONLY, true);
    top->addWidget(who);
    top->addWidget(access);
    Layout()->addLayout(top);
    QGroupBox* options = addGroup(IDC_WIZ_OPTIONS_GROUP, IDL_OPTIONS_GROUP);
    addBox(options, IDC_WIZ_NOTIFY, IDL_WIZ_NOTIFY, false);
    addBox(options, IDC_WIZ_LOCK_EXPLORER, IDL_WIZ_LOCK_EXPLORER, false);
    addBox(options, IDC_WIZ_LOCK_SCREEN, IDL_WIZ_LOCK_SCREEN, false);
    addBox(options, IDC_WIZ_CLEAR_HISTORY, IDL_WIZ_CLEAR_HISTORY, false);
    Layout()->addWidget(options);
    Layout()->addStretch(1);
}

// The boxes are read on showing as well as on leaving, so the run gets their present state both
// times; on showing, its answer then overwrites them.
int QSWPagePasswordProperties::RunHandler(bool leaving)
{
    PasswordPropertiesFields f;
    f.local = IsChecked(IDC_WIZ_LOCAL);
    f.network = IsChecked(IDC_WIZ_NETWORK);
    f.readOnly = IsChecked(IDC_WIZ_READ_ONLY);
    f.lockOnExplorerClose = IsChecked(IDC_WIZ_LOCK_EXPLORER);
    f.notify = IsChecked(IDC_WIZ_NOTIFY);
    f.lockOnScreenLock = IsChecked(IDC_WIZ_LOCK_SCREEN);
    f.clearHistory = IsChecked(IDC_WIZ_CLEAR_HISTORY);
    const int r = Run().PasswordPropertiesPage(f, leaving);
    if (!leaving) {
        SetLabelText(IDC_WIZ_LABEL, f.label);
        SetChecked(IDC_WIZ_LOCAL, f.local);
        SetChecked(IDC_WIZ_NETWORK, f.network);
        // OnPasswordPropertiesCommand looks at this state later: a disabled network box cannot
        // stand in for the local one.
        EnableDlgItem(this, IDC_WIZ_NETWORK, f.networkEnabled);
        SetChecked(f.readOnly ? IDC_WIZ_READ_ONLY : IDC_WIZ_FULL, true);
        SetChecked(IDC_WIZ_LOCK_EXPLORER, f.lockOnExplorerClose);
        SetChecked(IDC_WIZ_NOTIFY, f.notify);
        SetChecked(IDC_WIZ_LOCK_SCREEN, f.lockOnScreenLock);
        SetChecked(IDC_WIZ_CLEAR_HISTORY, f.clearHistory);
    } else if (r == kWizKeepPage) {
        // Puts the person back at the first box of the group when the run keeps the page.
        GetDlgItem(IDC_WIZ_LOCAL)->setFocus();
    }
    return r;
}

void QSWPagePasswordProperties::OnPasswordPropertiesCommand(int id)
{
    // One of the two always stays checked.
    if ((id == IDC_WIZ_LOCAL || id == IDC_WIZ_NETWORK) && !IsChecked(id)) {
        // Unchecking Local checks Network when that box is enabled; when it is disabled, Local is
        // checked again. If the other box was checked already, nothing changes. Setting a box from
        // code emits no clicked, so this does not call itself.
        const int other = id == IDC_WIZ_LOCAL ? IDC_WIZ_NETWORK : IDC_WIZ_LOCAL;
        if (GetDlgItem(other)->isEnabled())
            SetChecked(other, true);
        else
            SetChecked(id, true);
    }
}

} // namespace

// Stands after the page classes, as they are local to this file and must be complete here. A bit
// without a page class gives null, which the sheet's constructor skips. The new page has no parent
// until setPage hands it to the wizard.
QSWPageCommon* QSWPageCommon::Create(ProtectionWizardRun& run, unsigned bit, CProtectionSheet& sheet)
{
    switch (WizardPageBitToDialogId(bit)) {
    case IDD_WIZ_SELECT_FOLDER:
        return new QSWPageSelectFolder(run, sheet);
    case IDD_WIZ_METHOD:
        return new QSWPageMethod(run, sheet);
    case IDD_WIZ_USER:
        return new QSWPageUser(run, sheet);
    case IDD_WIZ_VISIBILITY:
        return new QSWPageVisibility(run, sheet);
    case IDD_WIZ_ACCESS:
        return new QSWPageAccess(run, sheet);
    case IDD_WIZ_SELECT_PASSWORD:
        return new QSWPageSelectPassword(run, sheet);
    case IDD_WIZ_SET_PASSWORD:
        return new QSWPageSetPassword(run, sheet);
    case IDD_WIZ_PASSWORD_PROPS:
        return new QSWPagePasswordProperties(run, sheet);
    default:
        return nullptr;
    }
}

// --- the sheet

CProtectionSheet::CProtectionSheet(ProtectionWizardRun& run, QWidget* parent) : QWizard(parent), m_run(run)
{
    setObjectName(QStringLiteral("ProtectionWizard"));
    setWindowTitle(QStringLiteral("Quorvanta"));
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::HaveHelpButton, true);
    setOption(QWizard::NoDefaultButton, false);
    setButtonText(QWizard::CancelButton, GetLangString(IDL_WIZARD_CANCEL));
    setButtonText(QWizard::HelpButton, GetLangString(IDL_HELP));
    // Gives the wizard's own buttons control ids, so they can be found by id like the controls on
    // the pages.
    SetDlgItemId(button(QWizard::BackButton), ID_WIZBACK);
    SetDlgItemId(button(QWizard::NextButton), ID_WIZNEXT);
    SetDlgItemId(button(QWizard::FinishButton), ID_WIZFINISH);
    SetDlgItemId(button(QWizard::CancelButton), IDCANCEL);
    SetDlgItemId(button(QWizard::HelpButton), IDHELP);
    // The bit doubles as QWizard's page id, which is why nextId and OnWizBack answer in bits. No
    // start id is set, so QWizard opens at the lowest bit it was given.
    for (unsigned bit : run.PageBits())
        if (QSWPageCommon* page = QSWPageCommon::Create(run, bit, *this))
            setPage(int(bit), page);
    // This signal also comes for the first page, so that page is filled the same way as the later
    // ones. A reset of the wizard reports no page, hence the check.
    connect(this, &QWizard::currentIdChanged, this, [this](int) {
        if (QSWPageCommon* page = CurrentPage())
            page->OnSetActive();
    });
    connect(this, &QWizard::helpRequested, this, &CProtectionSheet::OnHelp);
    // Back goes where the run says, not merely to the page visited last.
    QAbstractButton* backButton = button(QWizard::BackButton);
    // Cuts the link QWizard made from this button to itself; with it, a click would step back once
    // on its own besides running OnWizBack.
    backButton->disconnect(this);
    connect(backButton, &QAbstractButton::clicked, this, &CProtectionSheet::OnWizBack);
    setMinimumSize(520, 400);
}

// Null when this run has no page for the dialog id, so callers must check.
QSWPageCommon* CProtectionSheet::Page(int dialogId) const
{
    return qobject_cast<QSWPageCommon*>(page(int(WizardDialogIdToPageBit(dialogId))));
}

QSWPageCommon* CProtectionSheet::CurrentPage() const
{
    return qobject_cast<QSWPageCommon*>(currentPage());
}

// For closing from code. The run hears of it here first, and then gets OnQueryCancel from
// reject(); when the person cancels, only the second call comes.
void CProtectionSheet::SimulateWizardCancel()
{
    m_run.SimulateWizardCancel();
    reject();
}

// On a last page next() would not move, so Finish is clicked there instead. Either way the page's
// validatePage runs, as if the person had pressed the button.
void CProtectionSheet::SimulateNext()
{
    if (nextId() == -1)
        button(QWizard::FinishButton)->click();
    else
        next();
}

// The Cancel button, Escape and the window's close button all end up here, so the run is told
// before the sheet closes.
void CProtectionSheet::reject()
{
    m_run.OnQueryCancel();
    QWizard::reject();
}

void CProtectionSheet::done(int result)
{
    // Finish runs the last page's checks first; the sheet may stay open.
    QWizard::done(result);
    // Still visible means that the last page refused to finish; the typed text has to stay for a
    // correction.
    if (isVisible())
        return;
    // Typed passwords do not stay in the edits.
    if (QSWPageCommon* p = Page(IDD_WIZ_SET_PASSWORD))
        for (int id : {IDC_WIZ_PASSWORD, IDC_WIZ_CONFIRM})
            if (auto* edit = qobject_cast<QLineEdit*>(p->GetDlgItem(id)))
                edit->clear();
}

// The run names the page to go back to as a dialog id, and its bit is looked up among the visited
// pages. It can lie several steps back, so back() may be called more than once.
void CProtectionSheet::OnWizBack()
{
    const QSWPageCommon* page = CurrentPage();
    if (!page)
        return;
    const int target = int(WizardDialogIdToPageBit(m_run.OnWizBack(page->Bit())));
    const QList<int> history = visitedIds();
    // Back through the visited pages to the target; without it, one step.
    if (target == 0 || !history.contains(target)) {
        back();
        return;
    }
    // With visited pages 1, 4, 8 and 16 and target 4, back() runs twice, from 16 to 8 and then to
    // 4. The list is read again each round because back() shortens it, and the test against its
    // first entry ends the loop at the start of the wizard. Each step also makes the page it lands
    // on current, so OnSetActive runs for pages that are merely passed.
    while (currentId() != target && !visitedIds().isEmpty() && visitedIds().first() != currentId())
        back();
}

void CProtectionSheet::OnHelp()
{
    if (QSWPageCommon* page = CurrentPage())
        RequestDialogHelp(page->GetDlgId());
}

// Plain F1 is taken here and goes no further; with a modifier, or for any other key, QWizard's own
// handling applies.
void CProtectionSheet::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        OnHelp();
        return;
    }
    QWizard::keyPressEvent(e);
}

// --- the service

QtProtectionWizard::QtProtectionWizard(std::function<WizardHost*()> host, std::function<QWidget*()> parent)
    : m_host(std::move(host)), m_parent(std::move(parent))
{
}

bool QtProtectionWizard::IsRunning()
{
    return s_running;
}

// False comes back without a wizard when one is already open, when there is no host, or when the
// run does not start. Otherwise the answer is that of Apply.
bool QtProtectionWizard::RunProtectionWizard(const WizardRequest& request)
{
    if (s_running)
        return false;
    // The host is fetched anew for each request, so it need not exist when the service is made. An
    // empty function counts as no host.
    WizardHost* host = m_host ? m_host() : nullptr;
    if (!host)
        return false;
    ProtectionWizardRun run(*host);
    if (!run.Start(request))
        return false;
    s_running = true;
    int result = QDialog::Rejected;
    {
        // The sheet and its pages keep references to run, so run is declared before them and
        // outlives them. The block destroys the sheet before Apply is called, and by then
        // s_running is false again.
        CProtectionSheet sheet(run, m_parent ? m_parent() : nullptr);
        result = RunModal(sheet);
    }
    s_running = false;
    // Called after a cancel too, with false, so the run learns of either outcome.
    return run.Apply(result == QDialog::Accepted);
}
