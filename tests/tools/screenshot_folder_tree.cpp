// Shows the folder tree view over an in-memory computer that has every kind
// of item: each icon, state image and bold kind once. Saves a picture of the
// window to the file named on the command line, then (beside it, "-menu" and
// "-rename") the shortcut menu of a restricted folder with its visibility
// menu open, and a label being renamed, and ends.
#include "controls/IconMenu.h"
#include "model/AttrCommands.h"
#include "model/FolderChecks.h"
#include "model/FolderTree.h"
#include "platform/MemWinFs.h"
#include "views/AdminViewFolders.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTreeView>

namespace {
// Hands the view the same file system the tree was built on. It holds a reference, so the file
// system must outlive the host.
class Host : public FolderViewHost {
public:
    explicit Host(WinFs& fs) : m_fs(fs) {}
    WinFs* FileSystem() override { return &m_fs; }
    WinFs& m_fs;
};

// Puts the suffix between base name and extension, in the same folder: "pics/tree.png" with
// "-menu" gives "pics/tree-menu.png".
QString Beside(const QString& out, const char* suffix)
{
    const QFileInfo info(out);
    return info.path() + u'/' + info.completeBaseName() + QString::fromLatin1(suffix) + u'.' + info.suffix();
}

// Handling one event may post others, such as a layout followed by a paint, so one pass may not be
// enough. The passes are a fixed number, with no waiting between them.
void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Gives user 0 an access and a visibility on the item at path. A path that is not found is passed
// over silently, so a misspelt one shows up only as a wrong picture.
void Set(FolderTree& tree, const char* path, uint8_t access, uint8_t visibility, bool passwords = false)
{
    FolderNode* item = tree.FindItemByPath(QString::fromLatin1(path), true);
    if (!item)
        return;
    tree.SetUserAttr(item, 0, access, visibility);
    // The list is created without setting a password in it.
    if (passwords)
        tree.ChangeItemData(item, [](FolderItemData& d) { d.EnsurePwList(); });
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("folder-tree.png");

    MemWinFs fs;
    fs.AddDrive(u'C', DRIVE_FIXED);
    for (const char* f : {"C:\\Data\\Reports", "C:\\Data\\Shown\\Inside", "C:\\Open", "C:\\Read only", "C:\\No access",
                          "C:\\Vault\\Notes", "C:\\Vault read-only", "C:\\Vault closed"})
        fs.AddFolder(QString::fromLatin1(f));
    fs.AddFile(QStringLiteral("C:\\Data\\draft.txt"));
    fs.AddFile(QStringLiteral("C:\\Open\\readme.txt"));
    // D and K are of one kind, as are E and L. The second of each pair is hidden further down, as
    // are drive F and the share "secret", so the picture has both a plain and a hidden item of
    // these kinds.
    for (QChar d : {u'D', u'K'})
        fs.AddDrive(d, DRIVE_CDROM);
    for (QChar d : {u'E', u'L'})
        fs.AddDrive(d, DRIVE_REMOVABLE);
    fs.AddDrive(u'F', DRIVE_FIXED);
    fs.AddDrive(u'R', DRIVE_RAMDISK);
    fs.AddShare(QStringLiteral("\\\\server\\docs"));
    fs.AddShare(QStringLiteral("\\\\server\\secret"));

    FolderTree tree(fs);
    tree.ResetTree(nullptr);
    tree.AddNetworkRoot(QStringLiteral("\\\\server\\docs"));
    tree.AddNetworkRoot(QStringLiteral("\\\\server\\secret"));
    FolderNode* data = tree.FindItemByPath(QStringLiteral("C:\\Data"), true);
    tree.InsertFileItem(data, FolderInsertPos::AtLast(), QStringLiteral("draft.txt"));
    FolderNode* open = tree.FindItemByPath(QStringLiteral("C:\\Open"), true);
    tree.InsertFileItem(open, FolderInsertPos::AtLast(), QStringLiteral("readme.txt"));
    Set(tree, "C:\\Data", 0, 2);        // empty; its items show hidden
    Set(tree, "C:\\Data\\Shown", 0, 1); // visible again below it
    Set(tree, "C:\\Read only", 2, 0);   // read-only
    Set(tree, "C:\\No access", 3, 3);   // no access, hidden
    Set(tree, "C:\\Vault", 0, 0, true); // passwords, full access
    Set(tree, "C:\\Vault read-only", 2, 0, true);
    Set(tree, "C:\\Vault closed", 3, 2, true);
    for (const char* hidden : {"K:", "L:", "F:", "\\\\server\\secret"})
        Set(tree, hidden, 0, 3);
    // Comes after the last Set call, so it works from the final values.
    tree.ComputeEffectiveAttributes(nullptr, 0, 0, 0);

    // The order of these locals matters: each takes references or pointers to earlier ones, and
    // since destruction runs backwards, the view goes before the objects it uses.
    Host host(fs);
    FolderCheckHost checkHost;
    FolderChecks checks(tree, checkHost);
    AttrCommands attrs(checks);
    CAdminViewFolders view(tree, host);
    view.SetChecks(&checks);
    view.SetAttrs(&attrs);
    view.setWindowTitle(QStringLiteral("Folder tree"));
    view.resize(360, 640);
    view.show();
    view.TreeCtrl()->expandAll();
    view.SelectPath(QStringLiteral("C:\\Data\\Shown"), false);
    QApplication::processEvents();
    // repaint draws at once, where update would only queue a paint event.
    view.TreeCtrl()->viewport()->repaint();
    if (!view.grab().save(out))
        return 1;

    // The shortcut menu of a restricted folder, its visibility menu open.
    view.move(0, 0);
    view.SelectPath(QStringLiteral("C:\\Read only"), false);
    Settle();
    IconMenu menu;
    IconMenu visibilityMenu;
    IconMenu accessMenu;
    view.BuildItemMenu(&menu, &visibilityMenu, &accessMenu);
    const QRect row = view.TreeCtrl()->visualRect(view.TreeCtrl()->currentIndex());
    const QPoint at = view.TreeCtrl()->viewport()->mapToGlobal(row.center());
    // popup returns at once, while exec would block here until the menu closed and no picture
    // could be taken.
    menu.GetMenu()->popup(at);
    Settle();
    // The entry is found by the submenu it opens, so the search depends on neither its text nor
    // its position.
    QAction* visibility = nullptr;
    for (QAction* a : menu.GetMenu()->actions())
        if (a->menu() == visibilityMenu.GetMenu())
            visibility = a;
    if (visibility) {
        menu.GetMenu()->setActiveAction(visibility);
        // actionGeometry is in the menu's own coordinates, hence the mapping to the screen below.
        // The top right corner places the submenu beside its entry.
        const QRect item = menu.GetMenu()->actionGeometry(visibility);
        visibilityMenu.GetMenu()->popup(menu.GetMenu()->mapToGlobal(item.topRight()));
    }
    Settle();
    QScreen* screen = QGuiApplication::primaryScreen();
    // The smallest rectangle around the window and both menus. All three are top-level, so their
    // geometries are in screen coordinates and can be united directly.
    QRect area = view.frameGeometry() | menu.GetMenu()->geometry() | visibilityMenu.GetMenu()->geometry();
    // Taken from the screen because the popups are windows of their own, which view.grab() would
    // leave out.
    const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    visibilityMenu.GetMenu()->hide();
    menu.GetMenu()->hide();
    if (!shot.save(Beside(out, "-menu")))
        return 1;

    // A label being renamed.
    view.SelectPath(QStringLiteral("C:\\Data\\Reports"), false);
    view.OnRename();
    Settle();
    view.TreeCtrl()->viewport()->repaint();
    // Here view.grab() is enough, as the name editor is a child inside the tree rather than a
    // separate window.
    const bool saved = view.grab().save(Beside(out, "-rename"));
    return saved ? 0 : 1;
}
