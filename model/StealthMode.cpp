/*
 * Collects the program's folders and shortcuts as a list of paths and marks each of them hidden or
 * default in the folder tree. Building the list only consults the file system; its result feeds
 * the marking step, which looks up or creates an item for each path and hands the change to the
 * attribute setter.
 */
#include "model/StealthMode.h"

#include "model/AttrCommands.h"
#include "model/FolderTree.h"
#include "platform/WinFs.h"
#include "platform/WinPath.h"

namespace {
const QString kProductName = QStringLiteral("Quorvanta");
const QString kShortcutName = QStringLiteral("Quorvanta.lnk");
} // namespace

QStringList BuildStealthTraceList(const WinFs& fs, const StealthTraceSources& sources)
{
    QStringList list;
    // An empty entry would end the NUL-separated form of the list early.
    auto add = [&list](const QString& path) {
        if (!path.isEmpty())
            list.append(path);
    };
    add(sources.homeFolder);
    add(sources.documentFolder);
    add(sources.workingFolder);
    // A shortcut "Quorvanta.lnk" (a file) or a programs folder "Quorvanta"
    // in a special folder, when it is there.
    auto trace = [&](int csidl, bool isFile) {
        const QString folder = fs.GetSpecialFolderPath(csidl);
        if (folder.isEmpty())
            return;
        const QString path = MakePath(folder, isFile ? kShortcutName : kProductName);
        // The kind must match as well as the name: a folder called like the shortcut, or a file
        // called like the programs folder, is not a trace.
        if (isFile ? fs.FileExists(path) : fs.FolderExists(path))
            add(path);
    };
    auto shortcut = [&](int csidl) { trace(csidl, true); };
    auto programs = [&](int csidl) { trace(csidl, false); };
    shortcut(CSIDL_DESKTOPDIRECTORY);
    shortcut(CSIDL_STARTMENU);
    programs(CSIDL_PROGRAMS);
    if (sources.isNT) {
        shortcut(CSIDL_COMMON_DESKTOPDIRECTORY);
        shortcut(CSIDL_COMMON_STARTMENU);
        programs(CSIDL_COMMON_PROGRAMS);
    }
    return list;
}

FolderNode* AddFileItem(FolderTree& tree, const QString& path)
{
    const QString name = LastComponent(path);
    FolderNode* parent = tree.FindItemByPath(StripFileName(path), true);
    if (!parent || name.isEmpty())
        return nullptr;
    // Handing back the item already there keeps a repeated call, such as hiding and later showing
    // again, from inserting the same file twice.
    if (FolderNode* existing = tree.FindChildByName(parent, name))
        return existing;
    const std::optional<FolderInsertPos> pos = tree.FindFileInsertPos(parent, name);
    return pos ? tree.InsertFileItem(parent, *pos, name) : nullptr;
}

int ApplyStealth(FolderTree& tree, AttrSetter& attrs, const WinFs& fs, const QStringList& traces, bool hide,
                 const std::function<void(FolderNode*)>& select)
{
    int set = 0;
    for (const QString& path : traces) {
        // Only files take this step. Its result can be ignored, because the lookup below finds the
        // new item, or gives null when none could be added.
        if (fs.FileExists(path))
            AddFileItem(tree, path);
        FolderNode* item = tree.FindItemByPath(path, true);
        if (!item)
            continue;
        // Selecting comes before the change, so the callback still sees the item with its old
        // visibility.
        if (select)
            select(item);
        // Only accepted changes count: of six traces with one lacking an item and one refused, the
        // answer is 4.
        if (attrs.SetAttr(item, 0, FolderTree::GetItemData(item), {AttrHalf::Visibility, uint8_t(hide ? 3 : 0)}))
            ++set;
    }
    return set;
}
