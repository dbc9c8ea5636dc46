#pragma once
// The status bar: a message pane (id ID_SEPARATOR, stretching) and
// indicator panes whose width comes from the string of their id and whose
// text their command's update handler sets on idle.
#include "controls/ControlBar.h"

#include <QStatusBar>

#include <vector>

class CCmdTarget;
class QLabel;

constexpr int SBPS_NORMAL = 0;
constexpr int SBPS_POPOUT = 0x0200;
constexpr int SBPS_DISABLED = 0x04000000;

class CStatusBar : public QStatusBar, public CControlBar {
    Q_OBJECT
public:
    explicit CStatusBar(QWidget* parent = nullptr);

    bool SetIndicators(const std::vector<int>& ids);
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    int GetItemID(int index) const;
    int CommandToIndex(int id) const;
    QString GetPaneText(int index) const;
    bool SetPaneText(int index, const QString& text);
    int GetPaneStyle(int index) const;
    void SetPaneStyle(int index, int style);
    int GetPaneWidth(int index) const;
    void SetPaneWidth(int index, int width);
    QLabel* Pane(int index) const;

    // Runs the update handlers of the indicator panes through target.
    void OnUpdateCmdUI(CCmdTarget* target, bool disableIfNoHandler) override;

private:
    struct PaneInfo {
        int id = 0;
        int style = SBPS_NORMAL;
        QLabel* label = nullptr;
        QString text;
    };
    void ApplyStyle(PaneInfo& pane);
    std::vector<PaneInfo> m_panes;
};
