// Files dropped on the views of the running program over the host file
// system reach the main frame: one folder opens the protection wizard on its
// Windows path, several names only get the message, a name no drive can hold
// gets its message.
#include "ProgramFixture.h"
#include "platform/Resource.h"
#include "support/FakeProtectionWizard.h"
#include "views/AdminViewFolders.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

void Drop(QWidget* target, const QStringList& hostPaths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : hostPaths)
        urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    // A drop reaches the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

TEST(FolderTreeDrop, OneFolderOpensTheWizardSeveralGetTheMessage)
{
    FirstRun run(false);
    FakeProtectionWizard wizard;
    ScopedProtectionWizardService useWizard(&wizard);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.fs.CreateFolder(QStringLiteral("C:\\Dropped")));
    const QString host = run.fs.HostPath(QStringLiteral("C:\\Dropped"));
    ASSERT_FALSE(host.isEmpty());
    run.Frame()->show();

    // Every view that takes drops hands all the names to the frame.
    for (int mode :
         {CMainFrame::FolderTreeView, CMainFrame::LockedView, CMainFrame::RestrictedView, CMainFrame::FiltersView}) {
        SCOPED_TRACE(mode);
        wizard.requests.clear();
        run.msgs.Clear();
        run.Frame()->SwitchView(mode);
        QWidget* view = run.Frame()->GetView(mode);
        ASSERT_NE(view, nullptr);

        Drop(view, {host});
        ASSERT_EQ(wizard.requests.size(), 1u);
        EXPECT_EQ(wizard.requests[0].mask, 255u);
        EXPECT_EQ(wizard.requests[0].path, "C:\\Dropped");
        EXPECT_EQ(wizard.requests[0].item, nullptr);
        EXPECT_EQ(wizard.requests[0].slotOrUser, -1);
        EXPECT_TRUE(run.msgs.Requests().empty());

        Drop(view, {host, host + QStringLiteral("/x.txt")});
        EXPECT_EQ(wizard.requests.size(), 1u);
        ASSERT_EQ(run.msgs.Requests().size(), 1u);
        EXPECT_EQ(run.msgs.Requests()[0].textId, IDS_DROP_ONE_ITEM);
        EXPECT_EQ(run.msgs.Requests()[0].style, MB_ICONINFORMATION | MB_OK);
    }

    // Longer than a Windows path may be: never cut, told instead.
    run.msgs.Clear();
    Drop(run.Frame()->GetView(CMainFrame::FolderTreeView), {host + u'/' + QString(300, u'n')});
    EXPECT_EQ(wizard.requests.size(), 1u);
    ASSERT_EQ(run.msgs.Requests().size(), 1u);
    EXPECT_EQ(run.msgs.Requests()[0].textId, IDS_DROP_NOT_USABLE);
}

} // namespace
