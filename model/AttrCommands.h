#pragma once
// The attribute command layer: every change of a visibility or an access
// value goes through here, from the folder tree, the list views, the filters
// view and the protection wizard. It gives the command states, lowers a value
// to the item's caps, runs the guards (which may refuse or ask), stores the
// value for one user, recomputes the tree for the current user, refreshes
// the lists and marks the document modified.
//
// Values: visibility 0 default, 1 visible, 2 empty, 3 hidden; access 0
// default, 1 full access, 2 read-only, 3 no access.
#include "model/FolderChecks.h"
#include "platform/Resource.h"

#include <QString>

#include <cstdint>
#include <optional>

class AttrItemData;
class CCmdUI;
class FilterList;

// Set commands (visibility 34001-34007, access 34009-34015, values 0-3) and
// toggle commands (visibility 34017-34021, access 34023-34027, values 1-3).

// Which half of an attribute pair a call reads or changes.
enum class AttrHalf : uint8_t { Visibility, Access };
// Whether a command stores its value, or toggles between it and Default.
enum class AttrChange : uint8_t { Set, Toggle };

struct AttrCommandArgs {
    AttrHalf half = AttrHalf::Visibility;
    uint8_t value = 0;
    AttrChange change = AttrChange::Set;
};
// The half, value and change of an attribute command; nullopt for another id.
std::optional<AttrCommandArgs> AttrCommandOf(int id);
// Calls f(id, args) for every attribute command, in id order.
template <typename F> void ForEachAttrCommand(F&& f)
{
    for (int id = ID_VISIBILITY_DEFAULT; id <= ID_TOGGLE_NO_ACCESS; ++id)
        if (const std::optional<AttrCommandArgs> args = AttrCommandOf(id))
            f(id, *args);
}

// What the guards decided: the value to store and the resets agreed to,
// which are made just before the value is stored.
struct AttrDecision {
    uint8_t m_value = 0;
    ItemResets m_resets;
};

// The state of one attribute command for the current user.
struct AttrCmdState {
    bool enable = false;
    bool check = false;
};

// The attribute setter every view's value command ends in: the main
// frame's, which stores through the commands below. The views receive it,
// so a test may hand them the commands themselves.
class AttrSetter {
public:
    virtual ~AttrSetter() = default;
    // SetCheck, then Enable, for the current user.
    virtual void UpdateAttrCmdUI(CCmdUI* ui, const AttrItemData* data, AttrHalf half, uint8_t value) const = 0;
    // Guards, store, recompute, refresh, modified; false when refused.
    virtual bool SetAttr(FolderNode* item, uint16_t user, const AttrItemData* data, AttrCommandArgs args) = 0;
};

class AttrCommands : public AttrSetter {
public:
    // filters: the list whose rows a command without a folder item changes
    // (null: none); it must outlive the commands.
    explicit AttrCommands(FolderChecks& checks, FilterList* filters = nullptr) : m_checks(checks), m_filters(filters) {}

    // The check and enable state of one attribute command for the current
    // user. Without item data: unchecked and disabled.
    AttrCmdState GetAttrCmdState(const AttrItemData* data, AttrHalf half, uint8_t value) const;
    // SetCheck, then Enable.
    void UpdateAttrCmdUI(CCmdUI* ui, const AttrItemData* data, AttrHalf half, uint8_t value) const override;
    // The value a command would store: a file is never empty (hidden
    // instead), a value above the cap becomes the cap, a toggle of the
    // user's own value becomes Default.
    static uint8_t ClampAttrValue(uint16_t user, const AttrItemData* data, AttrCommandArgs args);

    // The guards; nullopt when refused. Nothing is changed either way: the
    // resets that a question got a Yes for come back in the decision; one
    // already in agreed is not asked for again.
    std::optional<AttrDecision> DecideAttr(FolderNode* item, uint16_t user, const AttrItemData* data,
                                           AttrCommandArgs args, const ItemResets* agreed = nullptr);
    bool CanSetAttr(FolderNode* item, uint16_t user, const AttrItemData* data, AttrCommandArgs args)
    {
        return DecideAttr(item, user, data, args).has_value();
    }
    // Stores a decision taken earlier, without asking again: its resets,
    // then the value (the other half keeps the user's own value as it is
    // now), the recompute for the current user, the lists, the modified mark.
    void StoreAttr(FolderNode* item, uint16_t user, const AttrItemData* data, AttrHalf half,
                   const AttrDecision& decision);
    // DecideAttr, then StoreAttr; false when refused (nothing changed).
    bool SetAttr(FolderNode* item, uint16_t user, const AttrItemData* data, AttrCommandArgs args) override;

    // The preset of a folder the wizard password-protects: its Default pair
    // becomes no access, empty. No guard runs. Returns 1.
    int ApplyLockPreset(FolderNode* item, const AttrItemData* data);

    // The caption of the visibility or access submenu, cut to capacity - 1.
    static QString GetAttrCaption(AttrHalf half, const QString& currentUserName, int userCount, int capacity = 260);

    FolderChecks& Checks() const { return m_checks; }
    uint16_t GetCurrentUser() const;

private:
    // A folder item through its tree, a filter row through its list.
    void WriteUserAttr(FolderNode* item, const AttrItemData* data, uint16_t user, uint8_t access, uint8_t visibility);
    FolderChecks& m_checks;
    FilterList* m_filters;
};
