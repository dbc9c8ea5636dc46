#pragma once
// The help file's pages. A run opens nothing yet (the help file is not part
// of this program); tests install a service that records the pages asked for.
#include <QString>

class QWidget;

class HtmlHelpService {
public:
    virtual ~HtmlHelpService() = default;
    virtual void ShowHelpPage(QWidget* owner, const QString& page) = 0;
};

// The process-wide service; by default one that opens nothing.
HtmlHelpService* GetHtmlHelpService();
void SetHtmlHelpService(HtmlHelpService* service);

class ScopedHtmlHelpService {
public:
    explicit ScopedHtmlHelpService(HtmlHelpService* s) : m_prev(GetHtmlHelpService()) { SetHtmlHelpService(s); }
    ~ScopedHtmlHelpService() { SetHtmlHelpService(m_prev); }
    ScopedHtmlHelpService(const ScopedHtmlHelpService&) = delete;
    ScopedHtmlHelpService& operator=(const ScopedHtmlHelpService&) = delete;

private:
    HtmlHelpService* m_prev;
};
