#pragma once
// A small modeless window with two lines of text that tells what a long
// operation is doing. It never takes the focus and never blocks.
#include <QWidget>

class QLabel;

class SysProgress : public QWidget {
    Q_OBJECT
public:
    SysProgress(QWidget* owner, const QString& title, int style = 0);
    // Line 1 or 2.
    void SetLine(int line, const QString& text);
    QString Line(int line) const;
    int Style() const { return m_style; }
    // Show(1) shows the window, Show(0) and Hide hide it.
    void Show(int show);
    void Hide() { hide(); }
    // Hidden for the time of a message box, then shown again.
    void HideWindow() { hide(); }
    void ShowWindow() { Show(1); }

private:
    QLabel* m_lines[2];
    int m_style;
};
