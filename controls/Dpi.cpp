/*
 * Hands each caller the same function-local static, which callers must not delete.
 */
#include "controls/Dpi.h"

CDPI* PCDPI()
{
    static CDPI dpi;
    return &dpi;
}
