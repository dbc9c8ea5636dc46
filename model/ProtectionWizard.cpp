/*
 * Keeps one process-wide wizard pointer and falls back to a built-in service that cancels every
 * run while that pointer is null.
 */
#include "model/ProtectionWizard.h"

namespace {
class CancellingWizard final : public ProtectionWizardService {
public:
    bool RunProtectionWizard(const WizardRequest&) override { return false; }
};
CancellingWizard g_cancelling;
ProtectionWizardService* g_wizard = nullptr;
} // namespace

ProtectionWizardService* GetProtectionWizardService()
{
    return g_wizard ? g_wizard : &g_cancelling;
}
void SetProtectionWizardService(ProtectionWizardService* service)
{
    g_wizard = service;
}
