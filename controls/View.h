#pragma once
// The framework's view: a window in the frame's client area that shows the
// document. Commands go to the view first, then to its document.
#include "platform/CmdTarget.h"

#include <QWidget>

class CDocument;
class CFrameWnd;
class QKeyEvent;

class CView : public QWidget, public CCmdTarget {
    Q_OBJECT
public:
    explicit CView(QWidget* parent = nullptr);
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(CDocument* doc);
    // The pane id: AFX_IDW_PANE_FIRST for the view the frame shows.
    int PaneId() const { return m_paneId; }
    void SetPaneId(int id) { m_paneId = id; }
    CFrameWnd* GetParentFrame() const;

    virtual void OnInitialUpdate() {}
    virtual void OnActivateView(bool /*activate*/) {}
    // The view's own accelerators, asked before the frame's; true when the
    // key was translated.
    virtual bool TranslateViewAccelerator(QKeyEvent* /*key*/) { return false; }

    bool OnCmdMsg(int id, CmdCall call, CCmdUI* ui) override;

protected:
    bool event(QEvent* e) override;

private:
    CDocument* m_pDocument = nullptr;
    int m_paneId = 0;
};
