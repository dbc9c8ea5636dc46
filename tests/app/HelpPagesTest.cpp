// Help pages by help id, and a dialog's help reaching its page through the
// application object.
// Also covers controls/HelpService.cpp and controls/HtmlHelp.cpp (the seams
// the requests pass).
#include "AdminAppFixture.h"

#include "controls/HelpService.h"
#include "support/FakeHtmlHelp.h"

#include <gtest/gtest.h>

namespace {

TEST(HelpPages, Table)
{
    // One id of each kind: a dialog, a group of wizard pages, a check box,
    // and ids the table does not hold.
    const std::pair<unsigned, const char*> cases[] = {
        {IDD_FIND_FOLDER, "users-guide_dlg-keep-skip.htm"},
        {IDD_WIZ_SET_PASSWORD, "users-guide_password-protection.htm"},
        {IDD_WIZ_ACCESS, "users-guide_hide-folder.htm"},
        {IDC_SETTINGS_SAFE_MODE, "users-guide_safe-mode.htm"},
        {IDD_USER_MGR, "users-guide_welcome.htm"},
        {0, "users-guide_welcome.htm"},
    };
    for (const auto& [id, page] : cases)
        EXPECT_EQ(CAdminApp::GetHelpPage(id), QString::fromLatin1(page)) << id;
}

TEST(HelpPages, DialogHelpReachesItsPage)
{
    apptest::AppFixture f;
    FakeHtmlHelp pages;
    ScopedHtmlHelpService usePages(&pages);
    RequestDialogHelp(503);
    RequestDialogHelp(514);
    EXPECT_EQ(pages.pages, QStringList({"users-guide_dlg-keep-skip.htm", "users-guide_dlg-filter-properties.htm"}));
}

} // namespace
