#pragma once
// A view that shows only its name, standing in for a view of the main
// window until that view exists. A view may translate keys of its own
// accelerator table before the frame's.
#include "controls/View.h"

class QKeyEvent;

class CPlaceholderView : public CView {
    Q_OBJECT
public:
    // accelTableId 0: the view translates no keys.
    CPlaceholderView(const QString& name, int accelTableId, QWidget* parent = nullptr);
    bool TranslateViewAccelerator(QKeyEvent* key) override;

private:
    int m_accelTableId;
};
