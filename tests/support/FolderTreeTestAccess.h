#pragma once
// Test set-up: writes an item's data directly, as a stored configuration
// would have left it, without the tree's notices. Only tests can reach it:
// production code changes items through FolderTree's calls.
#include "model/FolderTree.h"

class FolderTreeTestAccess {
public:
    static FolderItemData& Data(FolderNode* item) { return item->m_data; }
};

inline FolderItemData& EditData(FolderNode* item)
{
    return FolderTreeTestAccess::Data(item);
}
