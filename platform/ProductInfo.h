#pragma once
// What the core library tells about the product: the registry key under
// which the program keeps its own values, and the decisions it makes about
// the main window's look.
#include <QString>

class ProductInfo {
public:
    // "HKCU\\Software\\Arkenvalle\\Quorvanta", the key that the settings file
    // "Qvanta.CFG" carries between runs.
    QString GetAppRootKey() const;
};

const ProductInfo& GetMyProductInfo();

// Whether the main window has a view bar. Yes unless the environment
// variable QVANTA_VIEW_BAR is "0" or a test says otherwise.
bool ShouldUseViewBar();
// For tests: -1 the default again, 0 no view bar, 1 a view bar.
void SetShouldUseViewBarForTest(int use);
