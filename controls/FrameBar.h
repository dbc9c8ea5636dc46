#pragma once
// A toolbar that knows every command it can show (the full list, in the
// order of the bar's images), a default layout, and the current layout kept
// as a binary registry value of 16-bit command ids (little-endian, 0 a
// separator; an empty bar is the single id 0) under the application's root
// key. It answers the customisation notifications, so that a user can add,
// remove and reorder buttons, reset them to the default and have the result
// saved.
#include "controls/ToolBar2.h"

#include <QString>

#include <cstdint>
#include <vector>

class FrameBar : public CToolBar2 {
    Q_OBJECT
public:
    // A stored layout above this size is refused like a malformed one.
    static constexpr int kMaxLayoutBytes = 512;
    // Ends a default layout given without a count.
    static constexpr uint16_t kLayoutEnd = 0xFFFF;

    // With a full list (count 0: the entries before the first 0) the bar
    // uses it and never frees it; without one the bar loads it from its
    // toolbar resource when needed. The drop-down list ends at its 0.
    explicit FrameBar(const uint16_t* fullList = nullptr, int count = 0, const uint16_t* dropDown = nullptr,
                      QWidget* parent = nullptr);
    ~FrameBar() override;

    // Keeps the value name and the default layout (count 0: the entries
    // before 0xFFFF), then the stored layout or, failing that, the default.
    void SetupLayout(const QString& valueName, const uint16_t* defaultLayout, int count = 0);
    bool LoadLayout();
    void SaveLayout();
    void DeleteLayout();
    void ApplyLayout(const uint16_t* ids, unsigned count);
    void ApplyLayout(const std::vector<uint16_t>& ids) { ApplyLayout(ids.data(), unsigned(ids.size())); }
    void LoadButtonsFromResource(int resourceId);
    void FreeButtonList();
    // Position in the full list, -1 when absent.
    int FindButton(unsigned command) const;
    bool IsDropDown(unsigned command) const;
    // The number of entries of the full list.
    uint16_t GetButtonCount() const { return static_cast<uint16_t>(m_fullList.size()); }
    // Opens the customise dialog.
    void Customize() override;

    qintptr OnNotify(NMTOOLBAR* nm) override;

    const std::vector<uint16_t>& FullList() const { return m_fullList; }
    // The commands of the bar's buttons in order, 0 for a separator.
    std::vector<uint16_t> CurrentLayout() const;

    // Added to 0x20000 for the customise dialog's Help.
    int m_customHelpId = 0;
    // The toolbar resource the owner loaded into the bar.
    int m_toolbarResourceId = 0;

private:
    QString m_layoutValueName;
    std::vector<uint16_t> m_fullList;
    bool m_bOwnsFullList = false;
    std::vector<uint16_t> m_dropDown;
    std::vector<uint16_t> m_defaultLayout;
};
