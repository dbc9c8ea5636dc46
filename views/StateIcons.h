#pragma once
// The eight state icons shared by the folder tree and the filters view: a
// tree shows state image n, a list view image n - 1.
class CImageList;

// Fills the list with the icons 265-271 and 287, 16x16; false when one is
// missing. A list that exists already is left alone.
bool LoadStateIcons(CImageList* list);

// The folder tree's state list (LoadStateIcons) and normal list (icons 272-279,
// 285, 287-293 at the indexes of FolderIcon), built once per process.
const CImageList& FolderTreeStateList();
const CImageList& FolderTreeNormalList();
