/*
 * Holds the main window's menu bar as plain data and maps its commands to language texts. The two
 * tables are joined by the command number alone: the first gives structure, order and English
 * captions, the second gives the id of the text that can replace a caption. A command that is
 * missing from the second table keeps its English caption, so a new menu item works before it has
 * a translation. Both tables need the same number for an item, or its caption stays untranslated.
 */
#include "app/MainMenu.h"

#include <map>

namespace {
using M = MenuItemDef;
}

// Returns a newly built definition on each call, so a caller may change its copy freely. The order
// of the top-level popups matters: counted from 0 they are Protect, Lock, Restrict and Filter,
// which is why kFilterMenuPosition is 3. A popup added or removed before Filter must change that
// constant too. An ampersand in a caption marks the letter that picks the item from the keyboard.
// Popups and separators carry no command number, so the lookup below cannot give them a text.
MenuDef MainMenuResource()
{
    return {
        M::Popup(
            QStringLiteral("&Protect"),
            {M::Command(34606, QStringLiteral("&Pause protection")),
             M::Command(32907, QStringLiteral("Protect with the &wizard...")), M::Separator(),
             M::Command(134, QStringLiteral("&Apply changes")), M::Command(32930, QStringLiteral("&Discard changes")),
             M::Command(32921, QStringLiteral("&Remove all passwords and restrictions...")), M::Separator(),
             M::Command(34103, QStringLiteral("&Settings...")),
             M::Command(34104, QStringLiteral("&Master password...")), M::Separator(),
             M::Command(32925, QStringLiteral("Deactivate and e&xit")), M::Command(57665, QStringLiteral("E&xit"))}),
        M::Popup(QStringLiteral("&Lock"), {M::Command(34205, QStringLiteral("&Password-protect...")),
                                           M::Command(32943, QStringLiteral("&Remove passwords"))}),
        M::Popup(QStringLiteral("&Restrict"),
                 {M::Command(32901, QStringLiteral("&Restrict...")), M::Command(32923, QStringLiteral("&Unrestrict"))}),
        M::Popup(QStringLiteral("F&ilter"),
                 {M::Command(34401, QStringLiteral("&New filter")), M::Command(34402, QStringLiteral("Re&name")),
                  M::Command(34403, QStringLiteral("&Delete")), M::Command(34404, QStringLiteral("&Properties...")),
                  M::Separator(), M::Command(34405, QStringLiteral("Move &up")),
                  M::Command(34406, QStringLiteral("Move do&wn")), M::Separator(),
                  M::Command(34407, QStringLiteral("&Reset the filter list"))}),
        M::Popup(QStringLiteral("&View"),
                 {M::Command(32919, QStringLiteral("&Locked folders")),
                  M::Command(32937, QStringLiteral("&Restricted folders and files")),
                  M::Command(34501, QStringLiteral("&Folder tree")), M::Command(34502, QStringLiteral("F&ilters")),
                  M::Separator(), M::Command(59392, QStringLiteral("&Toolbar")),
                  M::Command(59393, QStringLiteral("&Status bar")), M::Command(59402, QStringLiteral("&View bar")),
                  M::Command(59396, QStringLiteral("&User bar")), M::Separator(),
                  M::Command(32950, QStringLiteral("&Add network location...")),
                  M::Command(32952, QStringLiteral("Re&move network location")), M::Separator(),
                  M::Command(34504, QStringLiteral("&Expand/compact")),
                  M::Command(34505, QStringLiteral("Refresh &all"))}),
        M::Popup(QStringLiteral("&Tools"),
                 {M::Command(32909, QStringLiteral("&Emergency recovery...")),
                  M::Command(34202, QStringLiteral("&Users...")),
                  M::Command(32953, QStringLiteral("Trusted &users...")),
                  M::Command(34204, QStringLiteral("Trusted &programs...")),
                  M::Command(32910, QStringLiteral("S&tealth mode...")),
                  M::Command(34709, QStringLiteral("&Go to special folder...")), M::Separator(),
                  M::Popup(QStringLiteral("&Windows tools"), {M::Command(34605, QStringLiteral("&Explorer")),
                                                              M::Command(34604, QStringLiteral("&Control panel")),
                                                              M::Command(34602, QStringLiteral("&Registry editor")),
                                                              M::Command(34601, QStringLiteral("&Policy editor"))})}),
        M::Popup(QStringLiteral("&Help"),
                 {M::Command(57667, QStringLiteral("&Help topics")),
                  M::Command(34701, QStringLiteral("&Restore hidden messages")), M::Separator(),
                  M::Command(34707, QStringLiteral("&Support")), M::Separator(),
                  M::Command(32955, QStringLiteral("&Improve the translation")),
                  M::Command(32918, QStringLiteral("Check for &updates")),
                  M::Command(34702, QStringLiteral("&www.arkenvalle.com")),
                  M::Command(57664, QStringLiteral("&About Quorvanta..."))}),
    };
}

// Looks up the text id for one command. For example, 34401 gives 40203, while 34606 and 34702
// stand in the menu but not in this table and so give 0. The caller has to treat 0 as a sign to
// keep the caption it has, not as a text to load.
int MainMenuItemTextId(int command)
{
    // Built once, at the first call, and constant from then on. Each command may stand here once:
    // with a repeated key the map would keep one entry and drop the other without notice.
    static const std::map<int, int> texts = {
        {32907, 40182}, {134, 40183},   {32930, 40184}, {32921, 40186}, {34103, 40188}, {34104, 40189}, {32925, 40191},
        {57665, 40194}, {34205, 40196}, {32943, 40197}, {32901, 40199}, {32923, 40200}, {34401, 40203}, {34402, 40205},
        {34403, 40207}, {34404, 40209}, {34405, 40211}, {34406, 40213}, {34407, 40215}, {32919, 40217}, {32937, 40218},
        {34501, 40219}, {34502, 40220}, {59392, 40221}, {59393, 40223}, {59402, 40225}, {59396, 40227}, {32950, 40229},
        {32952, 40231}, {34504, 40233}, {34505, 40235}, {32909, 40237}, {34202, 40239}, {32953, 40241}, {34204, 40243},
        {32910, 40245}, {34709, 40247}, {34605, 50189}, {34604, 50190}, {34602, 50191}, {34601, 50192}, {57667, 50042},
        {34701, 50044}, {34707, 50016}, {32918, 50020}, {57664, 50058}, {32955, 50052},
    };
    // Searched with find because the map is constant and a miss is a normal answer that must not
    // add an entry.
    auto it = texts.find(command);
    return it == texts.end() ? 0 : it->second;
}
