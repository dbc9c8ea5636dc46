#pragma once
// The three roles a list is made with, each answering as a main frame with
// one user, no selection and no commands would. A test or a benchmark
// overrides only what it watches.
#include "platform/CmdTarget.h"
#include "views/AdminViewLocked.h"

class NullListFrameState : public ListFrameState {
public:
    ViewMode GetViewMode() const override { return LockedView; }
    uint16_t GetCurrentUser() const override { return 0; }
    int GetUserCount() const override { return 1; }
    QString GetUserNameById(uint16_t) const override { return {}; }
};

class NullListTreeView : public ListTreeView {
public:
    QSize GetFolderViewSize() const override { return {}; }
    FolderNode* GetSelectedItem() const override { return nullptr; }
    void SelectItem(FolderNode*, bool) override {}
    void SelectFirstTopItem() override {}
    void LockItem(FolderNode*, int, unsigned) override {}
    void RestrictItem(FolderNode*, uint16_t) override {}
    int TrackItemMenu(QWidget*, const QPoint&) override { return 0; }
    void UpdateAttributeCommand(CCmdUI&) override {}
    void SetAttribute(AttrCommandArgs) override {}
};

class NullListCommandRoute : public ListCommandRoute {
public:
    CCmdTarget& FrameCommands() override { return m_noCommands; }
    void PostToFolderView(int) override {}
    void PostToFrame(int) override {}
    void OnDropFile(const QList<QUrl>&) override {}

private:
    CCmdTarget m_noCommands;
};
