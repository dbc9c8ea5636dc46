#pragma once
// Stealth mode: the program's own folders and shortcuts ("traces"), and
// hiding them from (or showing them again to) every account without values
// of its own for them, through the Default user's visibility.
#include <QString>
#include <QStringList>

#include <functional>

class AttrSetter;
class FolderNode;
class FolderTree;
class WinFs;

struct StealthTraceSources {
    QString homeFolder;     // the program's home folder
    QString documentFolder; // the folder of the configuration documents
    QString workingFolder;  // the driver's working folder
    bool isNT = true;       // the common desktop, start menu and programs too
};

// The traces in their fixed order: the three folders, then the user's
// desktop and start-menu shortcuts "Quorvanta.lnk" and programs folder
// "Quorvanta" where they exist, then (NT) the common ones. A candidate that
// is empty (its folder could not be found) is left out.
QStringList BuildStealthTraceList(const WinFs& fs, const StealthTraceSources& sources);

// A file's item in the tree, added under its folder when missing; null when
// the folder has no item and cannot get one.
FolderNode* AddFileItem(FolderTree& tree, const QString& path);

// For each trace: an existing file is put into the tree, the item is found
// or created, selected (select), and its Default visibility set to hidden (3)
// or back to default (0) through the attribute guards. A trace without an
// item, or refused by a guard, keeps its value. Answers how many were set.
int ApplyStealth(FolderTree& tree, AttrSetter& attrs, const WinFs& fs, const QStringList& traces, bool hide,
                 const std::function<void(FolderNode*)>& select = {});
