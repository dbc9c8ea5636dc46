#include "model/FolderRowList.h"

#include "model/FolderTree.h"

namespace {
FolderRowList* g_lists[2] = {nullptr, nullptr};
} // namespace

FolderRowList::FolderRowList()
{
    for (FolderRowList*& slot : g_lists)
        if (!slot) {
            slot = this;
            break;
        }
}

FolderRowList::~FolderRowList()
{
    for (FolderRowList*& slot : g_lists)
        if (slot == this)
            slot = nullptr;
}

FolderRowList* FolderRowList::LockedList()
{
    return g_lists[0];
}

FolderRowList* FolderRowList::RestrictedList()
{
    return g_lists[1];
}

