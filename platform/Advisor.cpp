/*
 * Keeps the process-wide advisor as an unowned pointer; setting null brings back the silent one,
 * which remembers nothing.
 */
#include "platform/Advisor.h"

namespace {
class SilentAdvisor final : public DlgAdvisor {
public:
    int Show(unsigned, int, int, const QString&) override { return 1; }
    void Reset() override {}
};
SilentAdvisor g_silent;
DlgAdvisor* g_advisor = nullptr;
} // namespace

DlgAdvisor* GetAdvisor()
{
    return g_advisor ? g_advisor : &g_silent;
}
void SetAdvisor(DlgAdvisor* advisor)
{
    g_advisor = advisor;
}
