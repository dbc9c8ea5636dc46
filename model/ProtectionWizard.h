#pragma once
// The protection wizard as a service: the checks before restricting or
// locking and the commands that start the wizard call it here; the wizard
// itself lives with the dialogs, and tests install a scripted one.
#include <QString>

#include <vector>

class FolderNode;

// Page-mask bits of the wizard; a page's bit orders it.
enum WizardPage : unsigned {
    kWizSelectFolder = 1,    // 524
    kWizMethod = 2,          // 532
    kWizUser = 4,            // 540
    kWizVisibility = 8,      // 525
    kWizAccess = 16,         // 526
    kWizSelectPassword = 32, // 539
    kWizSetPassword = 64,    // 537
    kWizPasswordProps = 128, // 538
};

// A reset that a check was allowed to make (its question was answered Yes);
// it runs only when the wizard finishes, before its result is applied, so
// that a cancelled wizard leaves the item as it was.
struct ItemReset {
    enum class Kind {
        Item,            // the item's passwords and every pair
        RestrictedBelow, // the item and every restricted item below it
    };
    FolderNode* node = nullptr;
    Kind kind = Kind::Item;
    bool operator==(const ItemReset&) const = default;
};
using ItemResets = std::vector<ItemReset>;

struct WizardRequest {
    const void* parent = nullptr; // owner window
    unsigned mask = 0;            // WizardPage bits
    FolderNode* item = nullptr;   // null: the path, or the tree's selection
    QString path;                 // a dropped path; empty when none
    int slotOrUser = -1;          // a password slot or a user id; -1 none
    ItemResets resets;            // run on finishing, before applying
};

class ProtectionWizardService {
public:
    virtual ~ProtectionWizardService() = default;
    // Runs the wizard and applies its result; true when something was applied.
    virtual bool RunProtectionWizard(const WizardRequest& request) = 0;
};

// The process-wide service; by default one that cancels every run until the
// program installs the wizard.
ProtectionWizardService* GetProtectionWizardService();
void SetProtectionWizardService(ProtectionWizardService* service);

class ScopedProtectionWizardService {
public:
    explicit ScopedProtectionWizardService(ProtectionWizardService* s) : m_prev(GetProtectionWizardService())
    {
        SetProtectionWizardService(s);
    }
    ~ScopedProtectionWizardService() { SetProtectionWizardService(m_prev); }
    ScopedProtectionWizardService(const ScopedProtectionWizardService&) = delete;
    ScopedProtectionWizardService& operator=(const ScopedProtectionWizardService&) = delete;

private:
    ProtectionWizardService* m_prev;
};
