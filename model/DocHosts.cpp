#include "model/DocHosts.h"

namespace {
// The defaults hold no state: one of each serves every document.
DocAppHost g_noApp;
DocProgressHost g_noProgress;
DocCommandHost g_noCommands;
DocViewHost g_noViews;
} // namespace

DocAppHost& DocHosts::App() const
{
    return app ? *app : g_noApp;
}

DocProgressHost& DocHosts::Progress() const
{
    return progress ? *progress : g_noProgress;
}

DocCommandHost& DocHosts::Commands() const
{
    return commands ? *commands : g_noCommands;
}

DocViewHost& DocHosts::Views() const
{
    return views ? *views : g_noViews;
}
