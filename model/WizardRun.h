#pragma once
// One run of the protection wizard without its windows: the state the pages
// share, the start from the caller's request, what each page shows when it
// is activated and what its Next checks and keeps, and how the result is
// applied to the folder item. The dialogs show the pages and hand their
// controls' values in and out; everything that decides lives here.
#include "model/AttrCommands.h"
#include "model/AttrItemData.h"
#include "model/ProtectionWizard.h"
#include "model/ViewMode.h"
#include "platform/Resource.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class FolderItemData;
class FolderNode;
class FolderTree;

// The dialog id of a page bit; 0 for anything else.
int WizardPageBitToDialogId(unsigned bit);
// The bit of a page's dialog id; 0 for anything else.
unsigned WizardDialogIdToPageBit(int dialogId);

// What the wizard asks of the program around it.
class WizardHost {
public:
    virtual ~WizardHost() = default;
    // The attribute layer, its checks and the tree they work on.
    virtual AttrCommands& Attrs() = 0;
    // The folder tree's selected item (the root when nothing else is).
    virtual FolderNode* GetSelectedItem() const = 0;
    // Ends a label edit of the folder tree keeping the typed text; true when
    // one was under way.
    virtual bool EndLabelEditIfActive() { return false; }
    // Language text 40107 for 0, else the user's name; empty when unknown.
    virtual QString GetUserNameById(uint16_t id) const = 0;
    virtual ViewMode GetViewMode() const { return FolderTreeView; }
    virtual void SwitchView(ViewMode /*mode*/) {}
    virtual void RunIdleLoop() {}
};

enum class WizardMethod { None = 0, Lock = 1, Restrict = 2 };

struct WizardState {
    QString path; // at most 259 characters
    FolderNode* item = nullptr;
    const FolderItemData* data = nullptr;
    unsigned mask = 0;
    WizardMethod method = WizardMethod::None;
    std::optional<uint16_t> user; // none until chosen or handed in
    int slot = -1;
    // The slot's stored text (up to 64 characters) or the typed one.
    QString password;
    uint32_t pwFlags = 1;
    uint8_t visibility = 0;
    uint8_t access = 0;
    bool newPassword = false;
    bool deleteRequested = false;
    bool firstPageInitialised = false;
    bool cancelSimulated = false;
    bool isFolder = true;
    // The slot was loaded for this item (so a change of folder reloads it).
    const FolderNode* slotLoadedFor = nullptr;
    // Resets agreed to by the caller's check, and by the checks of pages 524
    // and 532 (replaced each time the page is left forwards).
    ItemResets resets;
    ItemResets selectResets;
    ItemResets methodResets;
    // What the visibility and access pages decided; stored without asking
    // again when the run is applied.
    std::optional<AttrDecision> visibilityDecision;
    std::optional<AttrDecision> accessDecision;
};

// The radio of a visibility or access value.
int RestrictRadioOf(AttrHalf half, uint8_t value);

// What a page handler tells the sheet.
constexpr int kWizGoOn = 0;      // the sheet moves on (or finishes)
constexpr int kWizKeepPage = -1; // the page stays
constexpr int kWizClosed = -2;   // the page closed the wizard with its decision
// Any other value is the dialog id of the page to jump to.

// Page 524.
struct SelectFolderFields {
    QString comboText;         // in and out
    bool setComboText = false; // activation: comboText is to be shown
    bool lockOnly = false;     // activation: header 40278, label 40281, no file browser
};
// Page 532.
struct MethodFields {
    bool isFile = false;      // lock disabled, note shown
    bool lockChecked = false; // in and out
    QString question;
};
// Page 540.
struct UserRow {
    QString text;
    uint16_t user = 0;
};
struct UserFields {
    QString label;
    std::vector<UserRow> rows;
    std::optional<uint16_t> selectedUser; // in and out
};
// Pages 525 and 526.
struct RestrictFields {
    QString question;
    uint8_t value = 0; // in and out
    bool emptyEnabled = true;
};
// Page 539.
struct SelectPasswordFields {
    QString label;
    QStringList radios; // one text per shown radio
    int checked = 0;    // in and out
};
// Page 537.
struct SetPasswordFields {
    QString label;
    int headerId = 0;
    bool deleteShown = false;
    QString first; // in and out; wiped by the handler on Next
    QString second;
};
// Page 538.
struct PasswordPropertiesFields {
    QString label;
    bool local = false;
    bool network = false;
    bool networkEnabled = true;
    bool readOnly = false;
    bool lockOnExplorerClose = false;
    bool notify = false;
    bool lockOnScreenLock = false;
    bool clearHistory = false;
};

class ProtectionWizardRun {
public:
    // host must outlive the run.
    explicit ProtectionWizardRun(WizardHost& host);
    ~ProtectionWizardRun();
    ProtectionWizardRun(const ProtectionWizardRun&) = delete;
    ProtectionWizardRun& operator=(const ProtectionWizardRun&) = delete;

    // Fills the state from the request; false (and nothing to show) while
    // the folder tree is editing a label.
    bool Start(const WizardRequest& request);
    // The pages' bits in order.
    std::vector<unsigned> PageBits() const;
    // The next or previous page of the mask from a bit (its dialog id), 0
    // when there is none.
    int GetNextPageId(unsigned fromBit) const;
    int GetPrevPageId(unsigned fromBit) const;
    // Back: the previous page, with 532 in place of 526 from 539 and 537.
    int OnWizBack(unsigned fromBit) const;
    // A cancel by the administrator resets the method.
    void OnQueryCancel();
    // A page closes the wizard after deciding.
    void SimulateWizardCancel() { m_state.cancelSimulated = true; }

    // The owner of the pages' message boxes.
    void SetOwner(const void* owner) { m_owner = owner; }

    // Run when a page is first shown in the run.
    void InitPage(int dialogId);

    // The page handlers: leaving false on activation, true on Next or Finish.
    int SelectFolderPage(SelectFolderFields& f, bool leaving);
    int MethodPage(MethodFields& f, bool leaving);
    int UserPage(UserFields& f, bool leaving);
    int RestrictPage(RestrictFields& f, AttrHalf half, bool leaving);
    int SelectPasswordPage(SelectPasswordFields& f, bool leaving);
    int SetPasswordPage(SetPasswordFields& f, bool leaving);
    int PasswordPropertiesPage(PasswordPropertiesFields& f, bool leaving);

    // The description text of a visibility or access radio.
    int ShowRestrictDescription(int radioId) const;
    // Page 537's delete button: true when the wizard is to close.
    bool OnDeletePassword();
    // Where the file browser of page 524 starts: the folder of the text.
    QString BrowseStartFolder(const QString& comboText) const;

    // Loads the slot's text and flags (or a new password's).
    void LoadPasswordSlot();
    // Applies the result after the sheet closed (finished: the sheet's
    // result); true when something was applied.
    bool Apply(bool finished);
    // Wipes the password text.
    void End();

    const WizardState& State() const { return m_state; }
    WizardState& MutableState() { return m_state; }

private:
    FolderTree& Tree() const;
    FolderChecks& Checks() const;
    FolderCheckHost& CheckHost() const;
    int UserCount() const;
    bool PathIsFolder(const QString& path) const;
    bool PathIsFile(const QString& path) const;
    QString ResolveNetDrivePath(const QString& path) const;
    // The method that a run's pages leave no choice about; None when page
    // 532 asks.
    static WizardMethod MethodOfMask(unsigned mask);
    // The checks of page 524 for the method on the tree's selection, asked
    // only when the quiet ones pass; false leaves page 524 to ask them.
    bool SelectionPasses(WizardMethod method);
    // The item of a file path, added to the tree when missing.
    FolderNode* AddFile(const QString& path);
    void RefreshData();
    QString FormatWithPath(int textId) const;
    int Tell(uint32_t icon, int textId, const QStringList& args = {}) const;
    bool ApplyDeletion();
    bool ApplyLock();
    bool ApplyRestrict();
    // Every reset agreed to so far in the run.
    ItemResets AgreedResets() const;
    // The user's own pair of the item as it will be once those resets are made.
    AttrPair ShownUserAttr(uint16_t user) const;
    void NormaliseSlot();
    int CheckTypedPassword(const QString& first, const QString& second);
    bool PathIsOnNetwork() const;

    WizardHost& m_host;
    WizardState m_state;
    const void* m_owner = nullptr;
};
