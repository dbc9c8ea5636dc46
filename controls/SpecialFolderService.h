#pragma once
// The special-folder chooser: the shell's known folders (desktop, documents,
// program files...) by name; the last choice is handed in and preselected.
// Tests install a recording service that answers from a queue.
#include <QString>

#include <optional>

class QWidget;

struct SpecialFolderChoice {
    int csidl = 0;
    QString path; // Windows path
};

class SpecialFolderService {
public:
    virtual ~SpecialFolderService() = default;
    // nullopt when cancelled.
    virtual std::optional<SpecialFolderChoice> ChooseSpecialFolder(QWidget* owner, int lastChoice) = 0;
};

// The process-wide service; by default one that cancels.
SpecialFolderService* GetSpecialFolderService();
void SetSpecialFolderService(SpecialFolderService* service);

class ScopedSpecialFolderService {
public:
    explicit ScopedSpecialFolderService(SpecialFolderService* s) : m_prev(GetSpecialFolderService())
    {
        SetSpecialFolderService(s);
    }
    ~ScopedSpecialFolderService() { SetSpecialFolderService(m_prev); }
    ScopedSpecialFolderService(const ScopedSpecialFolderService&) = delete;
    ScopedSpecialFolderService& operator=(const ScopedSpecialFolderService&) = delete;

private:
    SpecialFolderService* m_prev;
};
