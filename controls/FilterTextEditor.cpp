/*
 * Edits a filter's text in a modal window whose place the caller keeps between uses.
 * DoEditFilterText builds the editor, applies the placement, runs the dialog, reads the placement
 * back and hands over the text only after OK. The kind of text chooses the hint line and the
 * wrapping.
 */
#include "controls/FilterTextEditor.h"

#include "controls/ModalRunner.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Hint lines of the editor, by kind (string table).
int HintTextId(int kind)
{
    switch (kind) {
    case FILTER_TEXT_FOLDERS:
        return IDS_FILTER_HINT_FOLDERS;
    case FILTER_TEXT_PROGRAMS:
        return IDS_FILTER_HINT_PROGRAMS;
    case FILTER_TEXT_FILES:
        return IDS_FILTER_HINT_FILES;
    default:
        // Zero means no hint, and the constructor then leaves the label out. FILTER_TEXT_COMMENT
        // has no case of its own and ends here.
        return 0;
    }
}
} // namespace

FilterTextEditor::FilterTextEditor(QWidget* owner, const QString& title, const QString& text, int kind)
    : QDialog(owner), m_edit(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("FilterTextEditor"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    if (const int hint = HintTextId(kind)) {
        auto* label = new QLabel(LoadString(hint), this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    m_edit->setObjectName(QStringLiteral("text"));
    m_edit->setPlainText(text);
    // Only a comment wraps at the window's width. In the other kinds a long line scrolls sideways,
    // so each line seen is one line of the text.
    m_edit->setLineWrapMode(kind == FILTER_TEXT_COMMENT ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    layout->addWidget(m_edit);
    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(GetLangString(IDL_OK), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    QPushButton* cancel = box->addButton(GetLangString(IDL_CANCEL), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("2"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    resize(520, 360);
}

QString FilterTextEditor::Text() const
{
    return m_edit->toPlainText();
}

void FilterTextEditor::ApplyPlacement(const FilterEditorPlacement& p)
{
    // Without a usable placement the size set by the constructor stands.
    if (!p.IsSet() || p.right <= p.left)
        return;
    setGeometry(p.left, p.top, p.right - p.left, p.bottom - p.top);
    // The geometry is set before this, so it is the one the window returns to when it leaves the
    // maximized state.
    if (p.showState == 2)
        setWindowState(Qt::WindowMaximized);
}

FilterEditorPlacement FilterTextEditor::Placement() const
{
    // A maximized window stores its normal geometry, so the earlier size isn't lost to that of the
    // full screen.
    const QRect r = (windowState() & Qt::WindowMaximized) ? normalGeometry() : geometry();
    FilterEditorPlacement p;
    p.showState = (windowState() & Qt::WindowMaximized) ? 2 : 0;
    p.left = r.left();
    p.top = r.top();
    // QRect::right() is one less than left plus width, so the edge is computed: left 100 and width
    // 520 store 620, which ApplyPlacement turns back into 520.
    p.right = r.left() + r.width();
    p.bottom = r.top() + r.height();
    return p;
}

bool DoEditFilterText(QWidget* owner, const QString& title, FilterEditorPlacement& placement, QString& text, int kind)
{
    FilterTextEditor editor(owner, title, text, kind);
    editor.ApplyPlacement(placement);
    const int result = RunModal(editor);
    // Read back after Cancel as well, so a moved or resized window is remembered either way, while
    // text keeps the value it came with.
    placement = editor.Placement();
    if (result != QDialog::Accepted)
        return false;
    text = editor.Text();
    return true;
}
