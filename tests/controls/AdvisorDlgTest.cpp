// The advisor dialog of the program, driven through its real widgets.
#include "controls/AdvisorDlg.h"
#include "platform/MsgService.h"
#include "platform/RegKey.h"
#include "platform/Texts.h"
#include "support/DlgItem.h"
#include "support/ScriptedModalRunner.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Checks that the advisor shows a message, returns the answer and, if the box was ticked,
// remembers a Yes under a registry key. A test queues one script for each dialog it expects and
// then calls Show(); a run count that does not grow proves that the answer came from memory. The
// fixture deletes the key before and after, so no answer passes from one test to another.
const QString kKey = QStringLiteral("HKCU\\Software\\Arkenvalle\\Quorvanta\\AdvisorTest");

struct AdvisorFixture {
    AdvisorFixture() { RegKey::DeleteKey(kKey); }
    ~AdvisorFixture() { RegKey::DeleteKey(kKey); }
    ScriptedModalRunner runner;
    ScopedModalRunner useRunner{&runner};
    QtAdvisor advisor{kKey};
};

// The button of an answer (IDYES, IDNO, IDOK).
void Click(QDialog& d, int answer)
{
    auto* b = DlgItem<QPushButton>(d, answer);
    ASSERT_NE(b, nullptr) << answer;
    QTest::mouseClick(b, Qt::LeftButton);
}

TEST(AdvisorDlg, TickedYesIsRememberedAndAnsweredUnshown)
{
    AdvisorFixture f;
    QString shownText;
    f.runner.Queue([&](QDialog& d) {
        shownText = d.findChild<QLabel*>(QStringLiteral("message"))->text();
        auto* box = d.findChild<QCheckBox*>(QStringLiteral("dontShowAgain"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Do not show this message again");
        // Clicks near the left edge, on the box itself, because the middle of a wide widget can
        // lie outside the area that reacts.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
        EXPECT_TRUE(box->isChecked());
        Click(d, IDYES);
    });
    EXPECT_NE(f.advisor.Show(40342, 5, 1, QStringLiteral("Windows")), 0);
    EXPECT_EQ(shownText, GetLangString(40342).replace("%s", "Windows"));
    EXPECT_EQ(f.runner.Runs().size(), 1u);

    // The next time it answers without showing.
    EXPECT_NE(f.advisor.Show(40342, 5, 1, QStringLiteral("System")), 0);
    EXPECT_EQ(f.runner.Runs().size(), 1u);
    // The second call passed "System" instead of "Windows" and was still not shown, so memory goes
    // by the message number, not by the finished text.
    EXPECT_TRUE(f.advisor.IsRemembered(40342));

    // Reset: shown again.
    f.advisor.Reset();
    f.runner.Queue([](QDialog& d) { Click(d, IDNO); });
    EXPECT_EQ(f.advisor.Show(40342, 5, 1, QStringLiteral("Windows")), 0);
    EXPECT_EQ(f.runner.Runs().size(), 2u);
}

TEST(AdvisorDlg, ATickedNoIsNotRememberedAndInformationsHaveOnlyOk)
{
    AdvisorFixture f;
    f.runner.Queue([](QDialog& d) {
        d.findChild<QCheckBox*>(QStringLiteral("dontShowAgain"))->setChecked(true);
        Click(d, IDNO);
    });
    EXPECT_EQ(f.advisor.Show(40336, 5, 1), 0);
    // The tick alone is not enough: after a No the message has to be asked again.
    EXPECT_FALSE(f.advisor.IsRemembered(40336));

    f.runner.Queue([](QDialog& d) {
        EXPECT_EQ(DlgItem<QPushButton>(d, IDYES), nullptr);
        EXPECT_EQ(d.findChild<QCheckBox*>(QStringLiteral("dontShowAgain")), nullptr); // option 0
        Click(d, IDOK);
    });
    EXPECT_NE(f.advisor.Show(40344, 4, 0, QStringLiteral("Users")), 0);
    EXPECT_FALSE(f.advisor.IsRemembered(40344));
}

} // namespace
