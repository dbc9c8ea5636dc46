#pragma once
// Drives the protection wizard's sheet with QTest: the shown page, a control
// of it, and the sheet's buttons as a user presses them.
#include "dialogs/ProtectionWizardDlg.h"

#include <QAbstractButton>
#include <QTest>

namespace wizscript {

// The dialog id of the page shown; 0 when none.
inline int PageOf(CProtectionSheet& s)
{
    return s.CurrentPage() ? s.CurrentPage()->GetDlgId() : 0;
}

// A control of the page shown, as T; null when it has none.
template <typename T> T* Ctl(CProtectionSheet& s, int id)
{
    return s.CurrentPage() ? qobject_cast<T*>(s.CurrentPage()->GetDlgItem(id)) : nullptr;
}

// Next, or Finish on the last page.
inline void Next(CProtectionSheet& s)
{
    QAbstractButton* next = s.button(QWizard::NextButton);
    QTest::mouseClick(next->isVisible() ? next : s.button(QWizard::FinishButton), Qt::LeftButton);
}

inline void Back(CProtectionSheet& s)
{
    QTest::mouseClick(s.button(QWizard::BackButton), Qt::LeftButton);
}

inline void Cancel(CProtectionSheet& s)
{
    QTest::mouseClick(s.button(QWizard::CancelButton), Qt::LeftButton);
}

// A click on the box of a check box or radio of the page shown.
inline void Click(CProtectionSheet& s, int id)
{
    QAbstractButton* b = Ctl<QAbstractButton>(s, id);
    if (b)
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}

} // namespace wizscript
