#pragma once
// The screen-scaling object of the utility library. Qt scales the whole
// window itself, so this one never reports a custom scale and its
// conversions leave values as they are.
#include <QSize>

class QWidget;

class CDPI {
public:
    bool IsCustom() const { return false; }
    int ScaleY(int v) const { return v; }
    int UnscaleX(int v) const { return v; }
    QSize ScaleSize(QSize s) const { return s; }
    void SetWindow(QWidget* window) { m_window = window; }
    QWidget* Window() const { return m_window; }
    void Invalidate() {}

private:
    QWidget* m_window = nullptr;
};

// The process-wide object, made on first use.
CDPI* PCDPI();
