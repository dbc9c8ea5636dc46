/*
 * A centred label with the view's name fills the view, and key events go to the parent frame, to
 * be matched against the table whose id the constructor stored.
 */
#include "app/PlaceholderView.h"

#include "controls/FrameWnd.h"

#include <QLabel>
#include <QVBoxLayout>

CPlaceholderView::CPlaceholderView(const QString& name, int accelTableId, QWidget* parent)
    : CView(parent), m_accelTableId(accelTableId)
{
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(name, this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

bool CPlaceholderView::TranslateViewAccelerator(QKeyEvent* key)
{
    CFrameWnd* frame = GetParentFrame();
    // Without a parent frame the key stays untranslated.
    return frame && m_accelTableId != 0 && frame->TranslateAcceleratorTable(m_accelTableId, key);
}
