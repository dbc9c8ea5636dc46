#pragma once
// The program's single-document template (resource 128): the configuration
// document over the settings that the main frame holds, the main frame, and
// the folder-tree view.
#include <memory>

class CAdminApp;
class CSingleDocTemplate;

std::unique_ptr<CSingleDocTemplate> MakeAdminDocTemplate(CAdminApp& app);
