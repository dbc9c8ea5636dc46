#include "controls/ComboBox2.h"

#include "controls/WindowHelpers.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
class NoAutoComplete final : public AutoCompleteService {
public:
    void MySHAutoComplete(QLineEdit*, uint32_t) override {}
};
NoAutoComplete g_noAutoComplete;
AutoCompleteService* g_autoComplete = nullptr;

struct Guard {
    explicit Guard(int& depth) : m_depth(depth) { ++m_depth; }
    ~Guard() { --m_depth; }
    int& m_depth;
};
} // namespace

AutoCompleteService* GetAutoCompleteService()
{
    return g_autoComplete ? g_autoComplete : &g_noAutoComplete;
}

void SetAutoCompleteService(AutoCompleteService* service)
{
    g_autoComplete = service;
}

CComboBox2::CComboBox2(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // What was typed is never completed from, matched against or added to
    // the list.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    QLineEdit* edit = lineEdit();
    disconnect(edit, &QLineEdit::returnPressed, this, nullptr);
    disconnect(edit, &QLineEdit::editingFinished, this, nullptr);
    connect(edit, &QLineEdit::textChanged, this, &CComboBox2::OnTextChanged);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) { m_lastIndex = index; });
    connect(this, &QComboBox::activated, this, [this] { OnSelEndOk(); });
    edit->installEventFilter(this);
    view()->installEventFilter(this);
}

CComboBox2::~CComboBox2() = default;

void CComboBox2::FindChildren()
{
    if (m_edit)
        return;
    m_edit = lineEdit();
    if (m_edit && m_autoCompletePending) {
        m_autoCompletePending = false;
        GetAutoCompleteService()->MySHAutoComplete(m_edit, m_autoCompleteFlags);
    }
}

void CComboBox2::showEvent(QShowEvent* event)
{
    FindChildren();
    QComboBox::showEvent(event);
}

void CComboBox2::SetAutoComplete(uint32_t flags)
{
    if (m_edit) {
        GetAutoCompleteService()->MySHAutoComplete(m_edit, flags);
        return;
    }
    m_autoCompletePending = true;
    m_autoCompleteFlags = flags;
}

QString CComboBox2::GetWindowText() const
{
    return lineEdit()->text();
}

int CComboBox2::GetCurSel() const
{
    if (m_dropped) {
        const QModelIndex index = view()->currentIndex();
        return index.isValid() ? index.row() : -1;
    }
    return currentIndex();
}

void CComboBox2::PostTextSet()
{
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT Command(GetDlgItemId(this), kEditTextSet); }, Qt::QueuedConnection);
}

bool CComboBox2::Swallows(const QString& text)
{
    return OnEditTextSet(text);
}

bool CComboBox2::OnEditTextSet(const QString& text)
{
    if (m_dropped)
        return true;
    // The selection has just emptied: the typed text stays.
    if (text.isEmpty() && currentIndex() == -1 && m_lastIndex != -1) {
        m_lastIndex = -1;
        return true;
    }
    return false;
}

void CComboBox2::SetWindowText(const QString& text)
{
    if (!Swallows(text)) {
        Guard guard(m_guard);
        lineEdit()->setText(text);
        m_lastText = text;
    }
    PostTextSet();
}

void CComboBox2::ResetContent()
{
    clear();
}

void CComboBox2::Restore()
{
    Guard guard(m_guard);
    lineEdit()->setText(m_lastText);
}

void CComboBox2::OnTextChanged(const QString& text)
{
    if (m_guard > 0)
        return;
    QLineEdit* edit = lineEdit();
    // Typing marks the field modified; a text set clears the mark.
    if (edit->isModified()) {
        m_lastText = text;
        return;
    }
    if (Swallows(text))
        Restore();
    else
        m_lastText = text;
    PostTextSet();
}

void CComboBox2::showPopup()
{
    m_dropped = true;
    QComboBox::showPopup();
}

void CComboBox2::hidePopup()
{
    m_dropped = false;
    QComboBox::hidePopup();
}

void CComboBox2::OnSelEndOk()
{
    m_dropped = false;
    const int index = currentIndex();
    if (index < 0)
        return;
    const QString text = itemText(index);
    if (text.isEmpty())
        return;
    SetWindowText(text);
    lineEdit()->setCursorPosition(static_cast<int>(lineEdit()->text().size()));
}

bool CComboBox2::OnEditKey(QKeyEvent*)
{
    return false;
}

bool CComboBox2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == lineEdit() || watched == view())) {
        if (OnEditKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}
