#pragma once
// The question asked while settings are loaded when a stored folder or file no
// longer exists: relocate it, keep it, skip it, or do the same for every
// further missing item, once or always. The GUI answers with its dialog;
// tests script the answers.
#include <QString>

// One answer. relocated means the item was moved and path holds its new
// place; otherwise exactly the flags of the chosen button are set: keep it;
// keep all; keep all and always keep all; skip it; skip all; skip all and
// always skip all.
struct FindFolderAnswer {
    bool relocated = false;
    QString path;
    bool keepIt = false;
    bool keepAll = false;
    bool alwaysKeepAll = false;
    bool skipIt = false;
    bool skipAll = false;
    bool alwaysSkipAll = false;
};

class MissingItemService {
public:
    virtual ~MissingItemService() = default;
    // Asks about the item at path (a file when isFile).
    virtual FindFolderAnswer AskMissingItem(const QString& path, bool isFile) = 0;
};
