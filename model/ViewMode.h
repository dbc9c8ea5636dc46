#pragma once
// The four views of the main window, one shown at a time: the main frame's
// view mode. The locked-folders and restricted lists are the two list modes.
enum ViewMode : int { LockedView = 0, RestrictedView = 1, FolderTreeView = 2, FiltersView = 3 };

constexpr int kViewModeCount = 4;

// The mode shows one of the two lists of folders.
constexpr bool IsListMode(int mode)
{
    return mode == LockedView || mode == RestrictedView;
}
