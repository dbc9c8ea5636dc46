/*
 * Loads the 16x16 icon lists from resources; the two shared lists are filled at their first use
 * and then handed out by reference.
 */
#include "views/StateIcons.h"

#include "controls/WindowHelpers.h"

bool LoadStateIcons(CImageList* list)
{
    // The order is the image index callers draw by: image 2 comes from 267.
    static const std::vector<int> kIds = {265, 266, 267, 268, 269, 270, 271, 287};
    return LoadIconImageList(list, kIds, int(kIds.size()), 16, 16);
}

const CImageList& FolderTreeStateList()
{
    static CImageList list;
    if (!list.HasHandle())
        LoadStateIcons(&list);
    return list;
}

const CImageList& FolderTreeNormalList()
{
    static CImageList list;
    if (!list.HasHandle()) {
        static const std::vector<int> kIds = {272, 273, 274, 275, 276, 277, 278, 279,
                                              285, 287, 288, 289, 290, 291, 292, 293};
        LoadIconImageList(&list, kIds, int(kIds.size()), 16, 16);
    }
    return list;
}
