#pragma once
// The editor of one filter text: a plain-text editor in its own dialog. The
// whole text goes in and comes out, whatever its length. The window reopens
// where it was last (one placement record, kept by the caller in the option
// store). Runs through the modal-run seam.
#include "platform/AppOpts.h"

#include <QDialog>
#include <QString>

class QPlainTextEdit;

// What the text holds, which shapes the editor's hint line.
enum FilterTextKind : int {
    FILTER_TEXT_COMMENT = 0,
    FILTER_TEXT_FOLDERS = 2,
    FILTER_TEXT_PROGRAMS = 4,
    FILTER_TEXT_FILES = 8,
};

class FilterTextEditor : public QDialog {
    Q_OBJECT
public:
    FilterTextEditor(QWidget* owner, const QString& title, const QString& text, int kind);
    QString Text() const;
    QPlainTextEdit* Editor() const { return m_edit; }
    void ApplyPlacement(const FilterEditorPlacement& placement);
    FilterEditorPlacement Placement() const;

private:
    QPlainTextEdit* m_edit;
};

// Edits text; true when the editor ended with OK (text then holds the new
// text). placement is read to place the window and updated when it closes,
// whichever way.
bool DoEditFilterText(QWidget* owner, const QString& title, FilterEditorPlacement& placement, QString& text, int kind);
