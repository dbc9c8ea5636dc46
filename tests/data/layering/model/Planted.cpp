// A model source that reaches up into the application: refused.
#include "model/FolderTree.h"
#include "app/MainFrame.h"
