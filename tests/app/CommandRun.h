#pragma once
// The whole program started with its configuration saved, the dialogs, the
// advisor, the wizard and the help pages scripted, for tests of commands as
// a user gives them.
#include "ProgramFixture.h"

#include "support/FakeAdvisor.h"
#include "support/FakeHtmlHelp.h"
#include "support/FakeProtectionWizard.h"
#include "support/ScriptedModalRunner.h"
#include "views/AdminViewFolders.h"

namespace {

struct CommandRun : FirstRun {
    ScriptedModalRunner runner;
    ScopedModalRunner useRunner{&runner};
    FakeAdvisor advisor;
    ScopedAdvisor useAdvisor{&advisor};
    FakeProtectionWizard wizard;
    ScopedProtectionWizardService useWizard{&wizard};
    FakeHtmlHelp help;
    ScopedHtmlHelpService useHelp{&help};

    // Started, its configuration saved and the posted work done; home: the
    // data folder of an earlier run to start again in.
    explicit CommandRun(bool protectionOn = false, const QString& home = {}) : FirstRun(protectionOn, home)
    {
        EXPECT_TRUE(Start());
        EXPECT_TRUE(Doc()->DoFileSave());
        RunPostedWork();
        msgs.Clear();
    }
    // Through the router, as a menu item or a key gives it.
    CmdResult Run(int id)
    {
        const CmdResult r = RunCommand(*Frame(), id);
        RunPostedWork();
        return r;
    }
    std::vector<int> MsgIds() const
    {
        std::vector<int> ids;
        for (const MsgRequest& r : msgs.Requests())
            ids.push_back(r.textId);
        return ids;
    }
    CAdminViewFolders* Tree() const
    {
        return qobject_cast<CAdminViewFolders*>(Frame()->GetView(CMainFrame::FolderTreeView));
    }
};

} // namespace
