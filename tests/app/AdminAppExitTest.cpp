// The exit decision, the exit itself, and the registered message: codes 1,
// 3, 6, 74 and 100 and the exit by code 1 whose close is refused.
#include "AdminAppFixture.h"

#include "platform/AppOpts.h"
#include "platform/CompanyMessage.h"
#include "platform/ConfigFileSync.h"
#include "platform/Resource.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <optional>

using namespace apptest;

namespace {
// Delivers what a message or a close has posted, then lets the event loop handle what is pending.
// The main window may be gone afterwards, so a pointer to it needs a check or a QPointer.
void RunPostedWork()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}
} // namespace

// Each row starts a fresh program, puts the driver and options into the row's state and calls
// DecideProtectionOnExit once. Unload rows, the pending row and the cancelled question leave the
// loop body early, because the decision must stop there before it registers anything.
TEST(ExitDecision, Table)
{
    struct Row {
        const char* name;
        bool unloadFlag = false;
        bool unloadFails = false;
        bool pending = false;
        bool driverLoaded = true;
        bool protectionOn = true;
        bool registered = false;
        bool resumeWithoutAsking = false;
        std::optional<int> question = std::nullopt; // answer of the enable question, -1 cancels
        // Expected:
        bool answer = true;
        // Expected in both m_bLeaveProtected and m_bExitProtection.
        bool leaveProtected = false;
        bool enabledAfter = false;
        // Also expected as the driver's registered state. Rows without a value are those that must
        // end before the registration.
        std::optional<bool> startWithWindows = std::nullopt; // AdminOptions bit 32 when set
        bool asked = false;
    };
    // Fields left out keep the defaults above, so "question cancelled" runs with the driver loaded
    // and protection on. Designated initializers must follow the order of the declaration.
    const Row rows[] = {
        {.name = "unload refused", .unloadFlag = true, .unloadFails = true, .answer = false, .enabledAfter = true},
        {.name = "unload done", .unloadFlag = true, .answer = true, .enabledAfter = false},
        {.name = "start-up pending", .pending = true, .answer = true, .enabledAfter = true},
        {.name = "driver not loaded",
         .driverLoaded = false,
         .protectionOn = false,
         .registered = true,
         .leaveProtected = false,
         .startWithWindows = true},
        {.name = "driver not loaded, not registered",
         .driverLoaded = false,
         .protectionOn = false,
         .leaveProtected = false,
         .startWithWindows = false},
        {.name = "resume without asking",
         .protectionOn = false,
         .resumeWithoutAsking = true,
         .leaveProtected = true,
         .enabledAfter = false, // switched on by the exit itself, not here
         .startWithWindows = true},
        {.name = "question cancelled", .question = -1, .answer = false, .enabledAfter = true, .asked = true},
        {.name = "question: leave off",
         .question = 0,
         .leaveProtected = false,
         .enabledAfter = false,
         .startWithWindows = true, // it was on
         .asked = true},
        {.name = "question: leave on",
         .question = 1,
         .leaveProtected = true,
         .enabledAfter = true,
         .startWithWindows = true,
         .asked = true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        AppFixture f;
        // Start-up sees the same driver in all rows; the row's own state is set after it, so that
        // it bears on the exit alone.
        f.SetDriver(true, true);
        ASSERT_TRUE(f.StartNormally());
        CMainFrame* frame = CMainFrame::Get();
        ASSERT_NE(frame, nullptr);
        f.SetDriver(r.driverLoaded, r.protectionOn, r.registered);
        if (r.unloadFlag) {
            frame->m_bUnloadOnExit = true;
            frame->m_unloadArgument = 0;
        }
        if (r.unloadFails)
            f.driver.FailCall("DoUnload");
        f.app->m_bStartupPending = r.pending;
        f.app->m_opts.AdminOptions().Set(AO_RESUME_ON_EXIT, r.resumeWithoutAsking);
        // Starts as the opposite of the expected value, so the check below passes only if the
        // decision wrote the option: a row that expects true begins with false.
        f.app->m_opts.AdminOptions().Set(AO_START_WITH_WINDOWS, !r.startWithWindows.value_or(false));
        // Tests whether there is an answer, not its value, so 0 (leave off) is queued as well.
        if (r.question)
            f.driver.QueueEnableProtectionAnswer(*r.question);
        f.app->m_bExitProtection = true; // shows whether the decision set it
        // From here the log holds the decision's own calls, without those of the start.
        f.startup.ClearLog();

        EXPECT_EQ(f.app->DecideProtectionOnExit(), r.answer);
        const QStringList names = f.startup.LogNames();
        EXPECT_EQ(names.contains("ShowDlgEnableProtection"), r.asked);
        EXPECT_EQ(f.driver.State().enabled, r.enabledAfter);
        // An unload request is settled before the driver's state is looked at. If it is refused,
        // the request is withdrawn: the flag goes back to false and the argument from the 0 set
        // above to 1. If it succeeds, both stay as they were.
        if (r.unloadFlag) {
            EXPECT_TRUE(names.contains("DoUnload"));
            EXPECT_FALSE(names.contains("IsDriverLoaded"));
            EXPECT_TRUE(f.app->m_bExitProtection); // not touched by an unload
            EXPECT_EQ(frame->m_bUnloadOnExit, !r.unloadFails);
            EXPECT_EQ(frame->m_unloadArgument, r.unloadFails ? 1 : 0);
            if (!r.unloadFails) {
                EXPECT_FALSE(f.driver.State().shellCommands);
            }
            continue;
        }
        // A pending start-up lets the exit go on without looking at the driver. Both flags must be
        // false, although m_bExitProtection was set to true above, and protection itself stays on.
        if (r.pending) {
            EXPECT_FALSE(f.app->m_bLeaveProtected);
            EXPECT_FALSE(f.app->m_bExitProtection);
            EXPECT_FALSE(names.contains("IsDriverLoaded"));
            continue;
        }
        // Only the cancelled question gets here, as the refused unload has left above. Cancelling
        // must not change the registration.
        if (!r.answer) {
            EXPECT_FALSE(names.contains("Register"));
            continue;
        }
        // For "resume without asking" both flags are true while the driver is still off: the
        // decision records the wish and leaves the switching to the exit.
        EXPECT_EQ(f.app->m_bLeaveProtected, r.leaveProtected);
        EXPECT_EQ(f.app->m_bExitProtection, r.leaveProtected);
        ASSERT_TRUE(r.startWithWindows.has_value());
        EXPECT_EQ(f.app->m_opts.AdminOptions().Get(AO_START_WITH_WINDOWS), *r.startWithWindows);
        // The driver's registration follows the option, and Register is called even where the
        // value is false.
        EXPECT_EQ(f.driver.State().registered, *r.startWithWindows);
        EXPECT_TRUE(names.contains("Register"));
    }
}

// The resume option avoids the question, so the failure is the one message expected. The decision
// still answers true and still records that protection is to be on.
TEST(ExitDecision, FailedRegistrationIsShownAndTheExitGoesOn)
{
    AppFixture f;
    ASSERT_TRUE(f.StartNormally());
    f.driver.FailCall("Register");
    f.app->m_opts.AdminOptions().Set(AO_RESUME_ON_EXIT, true);
    EXPECT_TRUE(f.app->DecideProtectionOnExit());
    ASSERT_EQ(f.msgs.Requests().size(), 1u);
    EXPECT_EQ(f.msgs.Requests()[0].textId, IDS_REGISTER_FAILED);
    EXPECT_TRUE(f.app->m_bExitProtection);
}

TEST(ExitInstance, SavesOptionsExportsTheSettingsAndAppliesTheDecision)
{
    AppFixture f;
    f.SetDriver(true, true);
    ASSERT_TRUE(f.StartNormally());
    f.app->m_opts.SetPurgeInterval(17);
    // Set by hand in place of a decision, so that ExitInstance alone has to switch the driver off.
    f.app->m_bExitProtection = false;
    // Shows that the key exists beforehand; otherwise finding it gone after the exit would prove
    // nothing.
    ASSERT_TRUE(RegKey(kProductKey, false).IsOpen());
    f.startup.ClearLog();
    f.app->ExitInstance();

    // The cached key password must be cleared before any other logged step of the exit.
    EXPECT_EQ(f.startup.LogNames().first(), "ClearKeyPW");
    EXPECT_TRUE(f.passwords.CachedKeyPW().m_kpwd.IsEmpty());
    EXPECT_FALSE(f.driver.State().enabled);
    // The settings now live in the file only, options included.
    EXPECT_FALSE(RegKey(kProductKey, false).IsOpen());
    const auto cfg = f.fs.ReadFile(kDocFolder + "\\Qvanta.CFG");
    ASSERT_TRUE(cfg.has_value());
    EXPECT_TRUE(cfg->contains("PurgeInterval")) << cfg->toStdString();
}

TEST(CompanyMessage, ExitByCodeOneLeavesOptionsSettingsAndProtectionAlone)
{
    AppFixture f;
    f.SetDriver(true, true);
    ASSERT_TRUE(f.StartNormally());
    // Turns null if the window is destroyed, which lets the check after the posted work accept a
    // hidden window or a deleted one.
    QPointer<CMainFrame> frame = CMainFrame::Get();
    ASSERT_TRUE(frame && frame->isVisible());
    // A value the handler would not give, so the 0 below shows that it wrote the result, although
    // it returns false.
    qintptr result = 55;
    EXPECT_FALSE(f.app->OnCompanyMessage(QVMSG_EXIT, 0, &result));
    EXPECT_EQ(result, 0);
    // The flag is set at once, while the close itself waits for the posted work. It must outlast
    // that close, because it makes ExitInstance skip saving, exporting and switching.
    EXPECT_TRUE(f.app->m_bStartupPending);
    RunPostedWork();
    EXPECT_TRUE(!frame || !frame->isVisible());
    EXPECT_TRUE(f.app->m_bStartupPending);

    f.startup.ClearLog();
    f.app->ExitInstance();
    // Compares the whole log: clearing the key password is all that is left of the exit, with no
    // SaveOptions.
    EXPECT_EQ(f.startup.LogNames(), QStringList{"ClearKeyPW"});
    EXPECT_TRUE(f.driver.State().enabled);
    EXPECT_TRUE(RegKey(kProductKey, false).IsOpen());
    EXPECT_FALSE(f.fs.Exists(kDocFolder + "\\Qvanta.CFG"));
}

// The pending flag that shortens an exit by message has to be taken back when the document refuses
// the close. If it stayed, the administrator's later exit would skip the options and the export.
TEST(CompanyMessage, ExitByCodeOneWhoseCloseIsRefusedLeavesLaterExitsWhole)
{
    AppFixture f;
    f.SetDriver(true, true);
    ASSERT_TRUE(f.StartNormally());
    CMainFrame* frame = CMainFrame::Get();
    f.doc->refuseClose = true;
    f.app->OnCompanyMessage(QVMSG_EXIT, 0, nullptr);
    RunPostedWork();
    ASSERT_TRUE(frame->isVisible());
    EXPECT_FALSE(f.app->m_bStartupPending);

    // The administrator closes the program later: the exit runs in full.
    f.doc->refuseClose = false;
    // With the resume option off the later close asks its question, and the queued 0 chooses to
    // leave protection off.
    f.app->m_opts.AdminOptions().Set(AO_RESUME_ON_EXIT, false);
    f.driver.QueueEnableProtectionAnswer(0);
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(f.app->m_bExitProtection);
    f.startup.ClearLog();
    f.app->ExitInstance();
    EXPECT_TRUE(f.startup.LogNames().contains("SaveOptions"));
    EXPECT_TRUE(f.fs.FileExists(kDocFolder + "\\Qvanta.CFG"));
    EXPECT_FALSE(f.driver.State().enabled);
}

// Only code 3 with data 3 is handled and gives 1. The other rows must overwrite the preset 55 with
// 0, and no row may start an exit, which is why they can share one fixture.
TEST(CompanyMessage, CodesAndTheirAnswers)
{
    AppFixture f;
    ASSERT_TRUE(f.StartNormally());
    struct Row {
        quintptr code;
        qintptr data;
        bool handled;
        qintptr result;
    };
    const Row rows[] = {
        {3, 3, true, 1},
        {3, 2, false, 0},
        {3, 0, false, 0},
        {74, 0, false, 0},
        {0, 0, false, 0},
        {2, 3, false, 0},
        {99, 7, false, 0},
        {0xFFFFFFFF, 3, false, 0},
        // Code 100 with an address from another process: nothing is read.
        {100, 0, false, 0},
        {100, 0x7ffd1234, false, 0},
        {100, -1, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.code << " " << r.data);
        qintptr result = 55;
        EXPECT_EQ(f.app->OnCompanyMessage(r.code, r.data, &result), r.handled);
        EXPECT_EQ(result, r.result);
        EXPECT_FALSE(f.app->m_bStartupPending);
    }
}

TEST(CompanyMessage, StateChangedReadsTheProtectionAgain)
{
    AppFixture f;
    f.SetDriver(true, false);
    ASSERT_TRUE(f.StartNormally());
    EXPECT_FALSE(f.app->IsProtectionOn());
    // The driver changes without the program being told; after the message the program must report
    // the new state, though the message itself counts as not handled.
    f.SetDriver(true, true);
    EXPECT_FALSE(f.app->OnCompanyMessage(QVMSG_STATE_CHANGED, 0, nullptr));
    EXPECT_TRUE(f.app->IsProtectionOn());
}

// The main window is registered with the core library from its creation
// until it goes: a refused close leaves the registration, the close takes it
// back once.
TEST(MainWindowRegistration, FromCreationToDestruction)
{
    AppFixture f;
    f.SetDriver(true, true);
    ASSERT_TRUE(f.StartNormally());
    CMainFrame* frame = CMainFrame::Get();
    ASSERT_NE(frame, nullptr);
    // Lists the arguments of each RegisterAdminWnd call in order, so comparing the whole list also
    // catches a repeated call.
    const auto registrations = [&f] {
        QStringList out;
        for (const DriverCall& c : f.driver.Calls()) {
            if (c.name == QLatin1String("RegisterAdminWnd"))
                out.append(c.args.join(u'|'));
        }
        return out;
    };
    // The window's address in the form the log holds, such as 0x0 for none. It is made while the
    // window exists, so the last check needs no access to it.
    const QString window = QStringLiteral("0x%1").arg(quintptr(frame), 0, 16);
    EXPECT_EQ(registrations(), QStringList{window});

    f.doc->refuseClose = true;
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(registrations(), QStringList{window});

    f.doc->refuseClose = false;
    // An accepted close asks about protection, so an answer must be waiting.
    f.driver.QueueEnableProtectionAnswer(1);
    EXPECT_TRUE(frame->close());
    // Lets a posted destruction run first, as the registration is taken back with 0x0 when the
    // window goes.
    RunPostedWork();
    EXPECT_EQ(registrations(), (QStringList{window, QStringLiteral("0x0")}));
}
