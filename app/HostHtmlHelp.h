#pragma once
// The help file's pages in a real run: "<install folder>\Help\<page>" opened
// in the host's browser; a page that is not there is named in a box.
#include "controls/HtmlHelp.h"

class StartupServices;

class HostHtmlHelpService : public HtmlHelpService {
public:
    explicit HostHtmlHelpService(StartupServices& startup) : m_startup(startup) {}
    void ShowHelpPage(QWidget* owner, const QString& page) override;

private:
    StartupServices& m_startup;
};
