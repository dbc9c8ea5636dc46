// Shows the start-up splash by itself, as start-up does, for a picture of it
// (scripts/screenshot-splash): prints "shown" once it is on the screen and
// ends when it closes (its timer, or a click).
#include "app/KeyStateService.h"
#include "app/Splash.h"
#include "platform/Resource.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    KeyStateService keys;
    SetSplashEnvironment({&keys, {}, kSplashTimeoutMs});
    StartSplash(IDB_SPLASH);
    if (!IsSplashShown()) {
        std::fputs("no splash\n", stderr);
        return 1;
    }
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [] {
        if (!IsSplashShown())
            QApplication::quit();
    });
    poll.start(50);
    return QApplication::exec();
}
