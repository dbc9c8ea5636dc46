#pragma once
// Command routing: command ids, targets that handle them and the update
// handlers that decide whether an element (menu item, button, caption piece,
// status pane) is enabled, checked or what it says. A command reaches its
// handler only while its update handler leaves it enabled, whether it comes
// from a menu, a key or a posted command (RunCommand).
#include <QString>

#include <functional>
#include <map>
#include <utility>

class CCmdTarget;
class QObject;

// What an update handler tells one element. The base class only records;
// derived classes apply the state to their element as it is set.
class CCmdUI {
public:
    explicit CCmdUI(int id = 0) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(bool on = true);
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(bool on = true);
    virtual void SetText(const QString& text);
    // Called by an update handler that wants the routing to go on to the
    // next target after it.
    void ContinueRouting() { m_bContinueRouting = true; }

    // Runs the element's update handler through target. With
    // disableIfNoHandler, an element whose command has neither an update
    // handler that enabled it nor a command handler is disabled.
    // True when an update handler took the element.
    bool DoUpdate(CCmdTarget* target, bool disableIfNoHandler);

    bool IsEnabled() const { return m_enabled; }
    int Check() const { return m_check; }
    bool IsRadio() const { return m_radio; }
    const QString& Text() const { return m_text; }

    int m_nID = 0;
    // The element: a menu item (m_pMenu) or another window, such as a bar
    // or a dialog control (m_pOther), for handlers that treat them apart.
    QObject* m_pMenu = nullptr;
    QObject* m_pOther = nullptr;
    int m_nIndex = 0;
    int m_nIndexMax = 0;
    bool m_bEnableChanged = false;
    bool m_bContinueRouting = false;

private:
    bool m_enabled = true;
    int m_check = -1; // -1: not set by a handler
    bool m_radio = false;
    QString m_text;
};

enum class CmdCall {
    Run,    // run the command's handler
    Update, // run the update handler for the element passed
    Probe,  // only tell whether a command handler exists
};

// A target of commands. A target's own handlers are kept in tables filled by
// its constructor; OnCmdMsg asks them and may be overridden to route further
// (a view routes on to its document, a frame to its view, itself and the
// application).
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // True when this target or one it routes to took the call.
    virtual bool OnCmdMsg(int id, CmdCall call, CCmdUI* ui);

    // The target's own handlers only.
    virtual bool OnCommand(int id);
    virtual bool OnUpdateCmdUI(CCmdUI& ui);
    virtual bool HasCommandHandler(int id) const;

protected:
    void AddCommand(int id, std::function<void()> handler);
    // A handler that answers false lets the routing go on.
    void AddCommandEx(int id, std::function<bool()> handler);
    void AddCommandRange(int first, int last, std::function<void(int)> handler);
    void AddUpdate(int id, std::function<void(CCmdUI&)> handler);

private:
    std::map<std::pair<int, int>, std::function<bool(int)>> m_commands;    // by (first, last)
    std::map<std::pair<int, int>, std::function<void(CCmdUI&)>> m_updates; // by (first, last)
};

// Runs a command through target the way a menu, a key or a posted command
// does: the update handler is asked first, and a disabled command is
// swallowed without reaching its handler.
enum class CmdResult { Ran, Disabled, Unhandled };
CmdResult RunCommand(CCmdTarget& target, int id);
// Whether the command is enabled now as seen through target.
bool IsCommandEnabled(CCmdTarget& target, int id);
