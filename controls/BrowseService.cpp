#include "controls/BrowseService.h"

namespace {
class CancellingBrowseService final : public BrowseService {
public:
    std::optional<QString> BrowseForFile(QWidget*, const BrowseFileRequest&) override { return std::nullopt; }
    std::optional<QString> BrowseForFolder(QWidget*, const BrowseFolderRequest&) override { return std::nullopt; }
    std::optional<QStringList> BrowseForFilesMulti(QWidget*, const QString&) override { return std::nullopt; }
    std::optional<QString> BrowseForRunningModule(QWidget*, const QString&) override { return std::nullopt; }
};
CancellingBrowseService g_cancelling;
BrowseService* g_browse = nullptr;
} // namespace

BrowseService* GetBrowseService()
{
    return g_browse ? g_browse : &g_cancelling;
}
void SetBrowseService(BrowseService* service)
{
    g_browse = service;
}
