/*
 * Keeps a drop-down list in step with a stored history. Init supplies the key and flags and must
 * come first; Reload then reads the history and rebuilds the rows from it. SaveHistory records the
 * current text and stores, while StoreAndReload writes m_hist out and reads it back into the list.
 * The optional clear entry is a row of the list alone and is never put into m_hist, so it is taken
 * off before each of these saves.
 */
#include "controls/HistComboBox.h"

#include "platform/MsgService.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

CHistComboBox::CHistComboBox(QWidget* parent) : CComboBox2(parent) {}

void CHistComboBox::Init(const QString& key, uint32_t flags)
{
    m_key = key;
    m_flags = flags;
    m_extendedUi = true;
    Reload();
}

void CHistComboBox::Reload()
{
    ResetContent();
    m_hist.Load(m_key, CSHistList::kMaxEntries);
    if (!m_hist.IsEmpty())
        SetWindowText(m_hist.Items().first());
    addItems(m_hist.Items());
    // The clear entry is added only beside history rows, so right after a reload a non-empty list
    // with this flag ends with it.
    if ((m_flags & HCB_CLEARITEM) && !m_hist.IsEmpty())
        addItem(QString::fromLatin1(kClearItem));
    // Adding entries selects none; the text set above stays.
    if (currentIndex() != -1)
        setCurrentIndex(-1);
}

void CHistComboBox::Store()
{
    m_hist.Store();
}

void CHistComboBox::AddCurrentText()
{
    const QString text = GetWindowText();
    if (text.isEmpty() || text == QLatin1String(kClearItem))
        return;
    m_hist.Update(text, m_flags & HCB_IGNORECASE, m_flags & HCB_KEEPPLACE);
}

bool CHistComboBox::HasClearItem() const
{
    return (m_flags & HCB_CLEARITEM) && count() > 0;
}

void CHistComboBox::RemoveClearItem()
{
    if (HasClearItem())
        removeItem(count() - 1);
}

void CHistComboBox::SaveHistory()
{
    // The rows are not rebuilt here: a newly recorded text shows up in the list at the next
    // Reload.
    RemoveClearItem();
    AddCurrentText();
    Store();
}

void CHistComboBox::StoreAndReload()
{
    RemoveClearItem();
    Store();
    Reload();
}

bool CHistComboBox::ClearHistory()
{
    if (Msg(parentWidget(), MB_YESNO | MB_ICONQUESTION, QString::fromLatin1(kClearPrompt)) != IDYES)
        return false;
    // With m_hist emptied first, the store writes an empty history and the reload adds neither
    // entries nor the clear entry.
    m_hist.RemoveAll();
    ResetContent();
    StoreAndReload();
    return true;
}

bool CHistComboBox::IsClearItemSelected() const
{
    return HasClearItem() && GetCurSel() == count() - 1;
}

int CHistComboBox::GetText(QString& out) const
{
    out = GetWindowText();
    return static_cast<int>(out.size());
}

bool CHistComboBox::OnEditTextSet(const QString& text)
{
    // The clear entry never shows in the edit field.
    if ((m_flags & HCB_CLEARITEM) && text == QLatin1String(kClearItem))
        return true;
    return CComboBox2::OnEditTextSet(text);
}

bool CHistComboBox::OnEditKey(QKeyEvent* event)
{
    if (m_extendedUi && !IsDropped()) {
        if (event->key() == Qt::Key_F4)
            return true;
        // Only Down without Alt is taken here; Alt+Down goes on to the base class.
        if (event->key() == Qt::Key_Down && !(event->modifiers() & Qt::AltModifier)) {
            showPopup();
            return true;
        }
    }
    // Each press of Delete removes one entry; releases do nothing.
    if (event->key() == Qt::Key_Delete && (m_flags & HCB_DELETEKEY) && IsDropped() && count() > 0) {
        const int selected = GetCurSel();
        if (selected >= 0) {
            // The clear entry has no history entry to remove.
            const int position = m_hist.FindIndex(selected);
            if (position >= 0) {
                removeItem(selected);
                m_hist.RemoveAt(position);
                // Stored at once, so the removal lasts; the reload also puts the first remaining
                // entry into the edit field.
                StoreAndReload();
            }
            // The key is consumed even when the clear entry was highlighted and nothing was
            // removed.
            return true;
        }
    }
    return CComboBox2::OnEditKey(event);
}

void CHistComboBox::OnSelEndOk()
{
    // The event is allocated with new because postEvent takes ownership of it.
    if (m_flags & HCB_ENTERONSELECT)
        QCoreApplication::postEvent(
            this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
    if (IsClearItemSelected() && !(m_flags & HCB_NOCLEAR) && ClearHistory())
        SaveHistory();
    CComboBox2::OnSelEndOk();
}
