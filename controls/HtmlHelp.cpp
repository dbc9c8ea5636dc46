/*
 * Holds the process-wide help-page service; while none is installed, page requests go to one that
 * does nothing.
 */
#include "controls/HtmlHelp.h"

namespace {
class NoHtmlHelp final : public HtmlHelpService {
public:
    void ShowHelpPage(QWidget*, const QString&) override {}
};
NoHtmlHelp g_none;
HtmlHelpService* g_service = nullptr;
} // namespace

HtmlHelpService* GetHtmlHelpService()
{
    return g_service ? g_service : &g_none;
}

void SetHtmlHelpService(HtmlHelpService* service)
{
    g_service = service;
}
