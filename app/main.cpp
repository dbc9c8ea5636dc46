// The program: the application object, the single-document template and
// the main window with its four views.
#include "app/MainFrame.h"
#include "app/PlaceholderView.h"
#include "app/QtMsgService.h"
#include "app/Resource.h"
#include "controls/DocTemplate.h"
#include "controls/WinApp.h"
#include "platform/Document.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QtMsgService messages;
    ScopedMsgService useMessages(&messages);

    CWinApp app;
    app.SetRegistryKey(QStringLiteral("Arkenvalle"));
    app.AddDocTemplate(std::make_unique<CSingleDocTemplate>(
        IDR_MAINFRAME, [] { return std::make_unique<CDocument>(); }, [] { return new CMainFrame; },
        [] { return new CPlaceholderView(QStringLiteral("Folder tree"), IDR_ACCEL_FOLDERS); }));
    if (!app.OpenDocumentFile(QString()))
        return 1;
    CMainFrame* frame = CMainFrame::Get();
    if (!frame)
        return 1;
    frame->CreateViews();
    frame->ApplySavedShowState();
    frame->ShowFilterMenu(false);
    frame->SwitchView(CMainFrame::LockedView);
    app.RunIdleLoop();
    return QApplication::exec();
}
