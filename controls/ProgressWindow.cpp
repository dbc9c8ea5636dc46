/*
 * Shows two status lines in a small tool window that is not activated when shown.
 */
#include "controls/ProgressWindow.h"

#include <QLabel>
#include <QVBoxLayout>

SysProgress::SysProgress(QWidget* owner, const QString& title, int style)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint), m_style(style)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(title);
    setObjectName(QStringLiteral("progressWindow"));
    auto* layout = new QVBoxLayout(this);
    // Bound by reference so that the new labels land in m_lines; the window owns them as their
    // parent.
    for (QLabel*& label : m_lines) {
        label = new QLabel(this);
        label->setMinimumWidth(320);
        layout->addWidget(label);
    }
}

void SysProgress::SetLine(int line, const QString& text)
{
    if (line == 1 || line == 2)
        m_lines[line - 1]->setText(text);
}

QString SysProgress::Line(int line) const
{
    return line == 1 || line == 2 ? m_lines[line - 1]->text() : QString();
}

void SysProgress::Show(int show)
{
    if (show)
        this->show();
    else
        hide();
}
