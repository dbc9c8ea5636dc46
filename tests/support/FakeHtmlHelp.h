#pragma once
// Records the help pages asked for instead of opening them.
#include "controls/HtmlHelp.h"

#include <QStringList>

class FakeHtmlHelp : public HtmlHelpService {
public:
    void ShowHelpPage(QWidget*, const QString& page) override { pages.append(page); }
    QStringList pages;
};
