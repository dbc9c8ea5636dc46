// The frame's user-list members answer from the settings' user list.
#include "app/MainFrame.h"
#include "app/MainFrameHost.h"
#include "model/AdminSettings.h"
#include "platform/MemWinFs.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <gtest/gtest.h>

// Queries one frame twice, first with no settings attached and then with a list of two users, so
// the same lookups show both the fallback to the Default entry and the answers from real data. The
// host is the plain base object, so no running application is needed.
TEST(FrameUserList, MembersAnswerFromTheSettingsUserList)
{
    MemWinFs fs;
    fs.CreateStandardLayout(QStringLiteral("Admin"));
    CMainFrameHost noApplication;
    CMainFrame frame(noApplication);
    // Without settings: the Default entry alone.
    EXPECT_EQ(frame.GetUserCount(), 1);
    EXPECT_EQ(frame.FindUser(0), nullptr);
    // A sentinel value: the failed lookup of id 1 must leave the caller's string untouched.
    QString name = QStringLiteral("unchanged");
    EXPECT_FALSE(frame.GetUserNameById(1, name));
    EXPECT_EQ(name, "unchanged");
    EXPECT_TRUE(frame.GetUserNameById(0, name));
    EXPECT_EQ(name, GetLangString(IDL_DEFAULT_USER));

    auto settings = std::make_shared<AdminSettings>(fs, nullptr, QStringLiteral("C:\\Program Files\\Q"));
    settings->m_users.AppendUser(1, QStringLiteral("PC\\alice"));
    settings->m_users.AppendUser(2, QStringLiteral("PC\\bob"));
    frame.SetSettings(settings);

    // Default still counts beside the two appended users, 1 + 2 = 3.
    EXPECT_EQ(frame.GetUserCount(), 3);
    ASSERT_NE(frame.FindUser(2), nullptr);
    EXPECT_EQ(frame.FindUser(2)->m_name, "PC\\bob");
    EXPECT_EQ(frame.FindUser(7), nullptr);
    EXPECT_TRUE(frame.GetUserNameById(1, name, 5));
    EXPECT_EQ(name, "PC\\a"); // cut to capacity - 1
    EXPECT_FALSE(frame.GetUserNameById(3, name));
    EXPECT_EQ(frame.GetCurrentUserName(), QString());
    // Changed on the settings after the frame received them, so the frame has to read the shared
    // list at each call.
    settings->m_users.SetCurrentUser(2);
    EXPECT_EQ(frame.GetCurrentUserName(), "PC\\bob");
}
