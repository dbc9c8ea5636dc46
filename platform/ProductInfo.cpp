/*
 * Supplies the product's registry root key and decides on the view bar, where a test's override
 * beats the environment variable and an unset variable means yes.
 */
#include "platform/ProductInfo.h"

#include <QtGlobal>

namespace {
int g_useViewBarForTest = -1;
}

QString ProductInfo::GetAppRootKey() const
{
    return QStringLiteral("HKCU\\Software\\Arkenvalle\\Quorvanta");
}

const ProductInfo& GetMyProductInfo()
{
    static const ProductInfo info;
    return info;
}

bool ShouldUseViewBar()
{
    if (g_useViewBarForTest >= 0)
        return g_useViewBarForTest != 0;
    return qgetenv("QVANTA_VIEW_BAR") != "0";
}

void SetShouldUseViewBarForTest(int use)
{
    g_useViewBarForTest = use;
}
