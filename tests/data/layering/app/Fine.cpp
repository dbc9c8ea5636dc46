// The application may include every floor below it.
#include "model/FolderTree.h"
#include "views/Any.h"
