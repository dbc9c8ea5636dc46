// Pictures of the settings sheet's four pages as the Settings command shows
// them, saved only when QV_SCREENSHOT_DIR names a folder
// (scripts/screenshot-settings).
#include "ProgramFixture.h"

#include "dialogs/DlgSettings.h"
#include "support/ScriptedModalRunner.h"

#include <QDir>

namespace {

TEST(Screenshots, SettingsPages)
{
    const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "QV_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    FirstRun run(false);
    ASSERT_TRUE(run.Start());
    AppOpts& opts = run.app->m_opts;
    // Set before the command opens the sheet, so that its pages have these values to show.
    opts.ProtectionOptions().Set(PO_HOT_KEY | PO_TRAY_ICON | PO_PURGE_SESSIONS, true);
    opts.SetHotKey(0x51, 0x02 | 0x04); // Ctrl+Alt+Q
    opts.SetPurgeInterval(48);
    SetCheck4UpdatesSettings(true, 2);

    ScriptedModalRunner runner;
    ScopedModalRunner useRunner(&runner);
    QStringList saved;
    runner.Queue([&](QDialog& d) {
        // The cast is unchecked: it holds only while the first dialog the Settings command runs is
        // a DlgSettings.
        auto& dlg = static_cast<DlgSettings&>(d);
        const char* names[] = {"protection", "hot-key", "notification-icon", "miscellaneous"};
        // The page number is also the index into names, so their order must follow the sheet's:
        // page 0 gives settings-protection.png, page 3 settings-miscellaneous.png.
        for (int page = 0; page < 4; ++page) {
            dlg.GetSheet().SetActivePage(page);
            QCoreApplication::processEvents();
            const QString file = QDir(dir).filePath(QStringLiteral("settings-%1.png").arg(names[page]));
            EXPECT_TRUE(d.grab().save(file)) << names[page];
            saved.append(file);
        }
        d.reject();
    });
    RunCommand(*run.Frame(), ID_SETTINGS);
    // Counts the pages visited, whether or not their save worked; it would be 0 if the step had
    // not run.
    EXPECT_EQ(saved.size(), 4);
}

} // namespace
