#include "app/AdminDocTemplate.h"

#include "app/AdminApp.h"
#include "app/AdminDocHost.h"
#include "app/MainFrame.h"
#include "app/StartupServices.h"
#include "controls/DocTemplate.h"
#include "dialogs/DlgFindFolder.h"
#include "model/AdminSettings.h"
#include "model/MasterPasswordService.h"
#include "platform/Resource.h"

namespace {
// Shared by the template's factories. The document is made before the frame
// and keeps references into the settings; the factories, and with them these
// parts, outlive the document.
struct DocParts {
    explicit DocParts(CAdminApp& app) : host(app), missingItems(app.Services().fs) {}
    AdminDocHost host;
    // A stored item that no longer exists is asked about.
    FindFolderService missingItems;
    std::shared_ptr<AdminSettings> settings;
};
} // namespace

std::unique_ptr<CSingleDocTemplate> MakeAdminDocTemplate(CAdminApp& app)
{
    auto parts = std::make_shared<DocParts>(app);
    auto makeDoc = [parts, &app]() -> std::unique_ptr<CDocument> {
        const AdminAppServices& s = app.Services();
        parts->settings = std::make_shared<AdminSettings>(s.fs, &parts->host, s.startup.ProgramFolder());
        DocServices services{s.fs, app.m_opts, &parts->host, &parts->missingItems, &s.passwords, nullptr};
        auto doc = std::make_unique<CAdminDoc>(parts->settings->Holders(app.m_keyPw), services);
        // The caption's modified mark follows at the next idle pass.
        doc->SetModifiedChangedCallback([&app](bool) { app.ScheduleIdle(); });
        return doc;
    };
    auto makeFrame = [parts, &app]() -> CFrameWnd* {
        auto* frame = new CMainFrame(app);
        frame->SetSettings(parts->settings);
        parts->host.SetFrame(frame);
        return frame;
    };
    // The frame being made makes its view next.
    auto makeView = [parts]() -> CView* { return parts->host.Frame()->MakeFolderTreeView(); };
    return std::make_unique<CSingleDocTemplate>(IDR_MAINFRAME, makeDoc, makeFrame, makeView);
}
