#pragma once
// The advisor: a message with a "Do not show this message again" box. A
// question that was answered with the box ticked is answered the same way,
// without showing, until Reset. Kind 4 informs, kind 5 asks; option 1 offers
// the box. Show returns nonzero to go on.
#include <QString>

class DlgAdvisor {
public:
    virtual ~DlgAdvisor() = default;
    virtual int Show(unsigned textId, int kind, int option, const QString& arg = QString()) = 0;
    // Every remembered answer is forgotten: all messages show again.
    virtual void Reset() = 0;
};

// The process-wide advisor; by default one that goes on without asking,
// until the program installs its dialog.
DlgAdvisor* GetAdvisor();
void SetAdvisor(DlgAdvisor* advisor);

class ScopedAdvisor {
public:
    explicit ScopedAdvisor(DlgAdvisor* a) : m_prev(GetAdvisor()) { SetAdvisor(a); }
    ~ScopedAdvisor() { SetAdvisor(m_prev); }
    ScopedAdvisor(const ScopedAdvisor&) = delete;
    ScopedAdvisor& operator=(const ScopedAdvisor&) = delete;

private:
    DlgAdvisor* m_prev;
};
