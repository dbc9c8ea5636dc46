#pragma once
// Where the product keeps its files (Windows paths): the install folder with
// the program, and the default document folder. The application's start-up
// services answer it; a test gives fixed folders.
#include <QString>

class ProductFolders {
public:
    virtual ~ProductFolders() = default;
    virtual QString GetInstallFolder() = 0;
    virtual QString GetDefaultFolderForQVA() = 0;
};
