/*
 * Reports a settings file that could not be written and lets the user retry with the same or
 * another path. PromptConfigFileLocation hands the dialog a private copy of the path; OnInitDialog
 * shows it, and OnBrowse and OnOK write into it. The caller's path changes only when the dialog
 * ends with Retry.
 */
#include "dialogs/DlgSaveCFG.h"

#include "controls/BrowseService.h"
#include "controls/WindowHelpers.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

DlgSaveCFG::DlgSaveCFG(QString* path, QWidget* parent) : CDialog(kTemplateId, parent), m_path(path)
{
    setWindowTitle(QStringLiteral("Quorvanta"));

    auto* icon = new QLabel(this);
    SetDlgItemId(icon, kIconId);
    QIcon picture = LoadIconResource(kIconId);
    // The standard warning picture is used when the program's own icon cannot be loaded.
    if (picture.isNull())
        picture = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    icon->setPixmap(picture.pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);

    auto* heading = new QLabel(QStringLiteral("Cannot write Quorvanta settings into the file:"), this);
    m_edit = new QLineEdit(this);
    m_edit->setMaxLength(kMaxPath);
    SetDlgItemId(m_edit, kPathEditId);
    auto* browse = new QPushButton(QStringLiteral("&..."), this);
    SetDlgItemId(browse, kBrowseId);
    // Keeps Enter on Retry, the default button, even while the browse button has the focus.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &DlgSaveCFG::OnBrowse);
    auto* why =
        new QLabel(QStringLiteral("This file might be opened by another application, have read-only attributes, or "
                                  "be unaccessible for some other reason, such as unsufficient disk space."),
                   this);
    why->setWordWrap(true);
    auto* what = new QLabel(QStringLiteral("Please correct the problem and try again, or specify other location for "
                                           "the configuration file."),
                            this);
    what->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    auto add = [&](int id, const QString& text, QDialogButtonBox::ButtonRole role) {
        QPushButton* b = buttons->addButton(text, role);
        SetDlgItemId(b, id);
        return b;
    };
    // Retry has the accept role and Ignore the reject role, so the two signals connected below
    // cover both buttons.
    add(kRetryId, QStringLiteral("&Retry"), QDialogButtonBox::AcceptRole)->setDefault(true);
    add(kIgnoreId, QStringLiteral("&Ignore"), QDialogButtonBox::RejectRole);
    QPushButton* help = add(IDHELP, GetLangString(IDL_HELP), QDialogButtonBox::HelpRole);
    // The help role triggers neither accepted nor rejected, so the dialog stays open.
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDialog::reject);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_edit, 1);
    pathRow->addWidget(browse);
    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, 4, 1);
    grid->addWidget(heading, 0, 1);
    grid->addLayout(pathRow, 1, 1);
    grid->addWidget(why, 2, 1);
    grid->addWidget(what, 3, 1);
    grid->addWidget(buttons, 4, 0, 1, 2);
    setMinimumWidth(440);
}

bool DlgSaveCFG::OnInitDialog()
{
    m_edit->setText(*m_path);
    return true;
}

bool DlgSaveCFG::OnOK()
{
    *m_path = m_edit->text().left(kMaxPath);
    return true;
}

// Writes the choice into the buffer at once, not only on Retry. This stays harmless to the
// caller's path, because PromptConfigFileLocation drops the buffer on Ignore.
void DlgSaveCFG::OnBrowse()
{
    BrowseFileRequest request;
    request.save = true;
    request.path = *m_path;
    // The argument carries both parts of the filter: the "(*.CFG)" to be shown and, after the bar,
    // the pattern.
    request.filter = FormatMsg(LoadString(kFilterTextId), {QStringLiteral("(*.CFG)|*.CFG")});
    request.defaultExt = QStringLiteral("CFG");
    request.title = LoadString(kTitleTextId);
    const std::optional<QString> chosen = GetBrowseService()->BrowseForFile(this, request);
    if (!chosen)
        return;
    *m_path = *chosen;
    m_edit->setText(*chosen);
}

// A path of 300 characters enters the buffer as 260, the edit cuts it to 259, and Retry hands
// those 259 back. With any other result path is left untouched, however long it was.
int PromptConfigFileLocation(QString& path, QWidget* parent)
{
    QString buffer = path.left(260);
    DlgSaveCFG dialog(&buffer, parent);
    const int result = dialog.DoModal();
    if (result == DlgSaveCFG::kRetryId)
        path = buffer.left(DlgSaveCFG::kMaxPath);
    return result;
}
