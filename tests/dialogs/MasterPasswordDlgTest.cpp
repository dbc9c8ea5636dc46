// The master-password dialog's own checks of the entry.
#include "dialogs/MasterPasswordDlg.h"
#include "platform/Crypto.h"
#include "platform/RegKey.h"
#include "support/ScriptedModalRunner.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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

namespace {

// Types text into a field as a paste does: all at once.
void Paste(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    field->insert(text);
}

// The prompt of a real run over the service, its dialogs run by a script.
struct PromptRun {
    ScriptedModalRunner m_runner;
    ScopedModalRunner m_useRunner{&m_runner};
    QtPasswordPrompt prompt;
    MasterPasswordService service{prompt};
    PromptRun() { RegKey::DeleteKey(MasterPasswordService::kStoreKey); }
};

} // namespace

// Protect > Master password with one set asks for a change in words that fit
// a change; the first start's words are for setting one.
TEST(MasterPasswordDlg, ChangeAndFirstSetSayWhatTheyDo)
{
    PromptRun run;
    KEY_PW_DATA_EX record;
    // Sets password through the dialog; the dialog's explanation.
    auto setThroughTheDialog = [&](const QString& password) {
        QString text;
        run.m_runner.Queue([&](QDialog& d) {
            auto* dlg = qobject_cast<MasterPasswordDlg*>(&d);
            ASSERT_NE(dlg, nullptr);
            text = dlg->ExplanationLabel()->text();
            QTest::keyClicks(dlg->PasswordEdit(), password);
            QTest::keyClicks(dlg->ConfirmEdit(), password);
            QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        });
        EXPECT_TRUE(run.service.ChangeAdminPW(nullptr, record));
        return text;
    };
    const QString firstText = setThroughTheDialog(QStringLiteral("first"));
    EXPECT_TRUE(firstText.contains(QStringLiteral("Cancel goes on without one")));

    const QString changeText = setThroughTheDialog(QStringLiteral("second"));
    EXPECT_EQ(record.m_password, QStringLiteral("second"));
    EXPECT_FALSE(changeText.contains(QStringLiteral("without one")));
    EXPECT_FALSE(changeText.contains(QStringLiteral("set it later")));
    EXPECT_TRUE(changeText.contains(QStringLiteral("new master password")));
    EXPECT_TRUE(changeText.contains(QStringLiteral("Cancel keeps")));
}

// A password longer than a master password can be is never cut to fit: the
// fields keep every character, say the limit and the count, and OK stays
// off until it fits; the one stored is the one typed.
TEST(MasterPasswordDlg, ALongerPasswordIsRefusedWithTheLimitNotCut)
{
    PromptRun run;
    KEY_PW_DATA_EX record;
    const QString tooLong(int(MASTER_PW_MAX_CHARS) + 6, u'p');
    const QString longest(int(MASTER_PW_MAX_CHARS), u'q');
    QString hint;
    run.m_runner.Queue([&](QDialog& d) {
        auto* dlg = qobject_cast<MasterPasswordDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        Paste(dlg->PasswordEdit(), tooLong);
        Paste(dlg->ConfirmEdit(), tooLong);
        EXPECT_EQ(dlg->PasswordEdit()->text(), tooLong);
        EXPECT_FALSE(dlg->OkButton()->isEnabled());
        hint = dlg->HintLabel()->text();
        Paste(dlg->PasswordEdit(), longest);
        Paste(dlg->ConfirmEdit(), longest);
        EXPECT_TRUE(dlg->HintLabel()->text().isEmpty());
        ASSERT_TRUE(dlg->OkButton()->isEnabled());
        QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(run.service.ChangeAdminPW(nullptr, record));
    EXPECT_TRUE(hint.contains(QString::number(MASTER_PW_MAX_CHARS))) << hint.toStdString();
    EXPECT_TRUE(hint.contains(QString::number(tooLong.size()))) << hint.toStdString();
    EXPECT_EQ(record.m_password, longest);

    // Entering one at the gate: the same limit, said the same way.
    MasterPasswordDlg enter(MasterPasswordDlg::Enter, false);
    Paste(enter.PasswordEdit(), tooLong);
    EXPECT_EQ(enter.PasswordEdit()->text(), tooLong);
    EXPECT_FALSE(enter.OkButton()->isEnabled());
    EXPECT_TRUE(enter.HintLabel()->text().contains(QString::number(MASTER_PW_MAX_CHARS)));
}
