// The master-password dialog's own checks of the entry.
#include "dialogs/MasterPasswordDlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TEST(MasterPasswordDlg, OkOnlyForAnAcceptableEntry)
{
    MasterPasswordDlg setNew(MasterPasswordDlg::SetNew, false);
    EXPECT_FALSE(setNew.OkButton()->isEnabled());
    setNew.PasswordEdit()->setText("abc");
    EXPECT_FALSE(setNew.OkButton()->isEnabled());
    setNew.ConfirmEdit()->setText("abd");
    EXPECT_FALSE(setNew.OkButton()->isEnabled());
    EXPECT_FALSE(setNew.HintLabel()->text().isEmpty());
    setNew.ConfirmEdit()->setText("abc");
    EXPECT_TRUE(setNew.OkButton()->isEnabled());
    EXPECT_EQ(setNew.PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(setNew.TakePassword(), "abc");
    EXPECT_TRUE(setNew.PasswordEdit()->text().isEmpty());
    EXPECT_TRUE(setNew.ConfirmEdit()->text().isEmpty());

    // Setting one says what it guards and that every start asks for it.
    ASSERT_NE(setNew.ExplanationLabel(), nullptr);
    EXPECT_TRUE(setNew.ExplanationLabel()->text().contains("protects"));
    EXPECT_TRUE(setNew.ExplanationLabel()->text().contains("every time it starts"));

    MasterPasswordDlg enter(MasterPasswordDlg::Enter, true);
    EXPECT_EQ(enter.ConfirmEdit(), nullptr);
    EXPECT_EQ(enter.ExplanationLabel(), nullptr);
    EXPECT_FALSE(enter.HintLabel()->text().isEmpty());
    EXPECT_FALSE(enter.OkButton()->isEnabled());
    enter.PasswordEdit()->setText("x");
    EXPECT_TRUE(enter.OkButton()->isEnabled());
}
