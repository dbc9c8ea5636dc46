// Shows the folder tree view over an in-memory computer that has every kind
// of item: each icon, state image and bold kind once. Saves a picture of the
// window to the file named on the command line and ends.
#include "model/FolderTree.h"
#include "platform/MemWinFs.h"
#include "views/AdminViewFolders.h"

#include <QApplication>
#include <QTreeView>

namespace {
class Host : public FolderViewHost {};

void Set(FolderTree& tree, const char* path, uint8_t access, uint8_t visibility, bool passwords = false)
{
    FolderNode* item = tree.FindItemByPath(QString::fromLatin1(path), true);
    if (!item)
        return;
    tree.SetUserAttr(item, 0, access, visibility);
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
    tree.ComputeEffectiveAttributes(nullptr, 0, 0, 0);

    Host host;
    CAdminViewFolders view(tree, host);
    view.setWindowTitle(QStringLiteral("Folder tree"));
    view.resize(360, 640);
    view.show();
    view.TreeCtrl()->expandAll();
    view.SelectPath(QStringLiteral("C:\\Data\\Shown"), false);
    QApplication::processEvents();
    view.TreeCtrl()->viewport()->repaint();
    const bool saved = view.grab().save(out);
    return saved ? 0 : 1;
}
