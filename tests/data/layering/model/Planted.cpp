// A model source that reaches up into the application: refused.
#include "app/MainFrame.h"
#include "model/FolderTree.h"
