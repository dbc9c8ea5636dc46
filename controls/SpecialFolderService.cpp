/*
 * Holds the process's one service pointer; setting null puts back the cancelling default, so users
 * of the getter need no null check.
 */
#include "controls/SpecialFolderService.h"

namespace {
class CancellingSpecialFolders : public SpecialFolderService {
public:
    std::optional<SpecialFolderChoice> ChooseSpecialFolder(QWidget*, int) override { return std::nullopt; }
};

CancellingSpecialFolders g_cancel;
SpecialFolderService* g_service = &g_cancel;
} // namespace

SpecialFolderService* GetSpecialFolderService()
{
    return g_service;
}

void SetSpecialFolderService(SpecialFolderService* service)
{
    g_service = service ? service : &g_cancel;
}
