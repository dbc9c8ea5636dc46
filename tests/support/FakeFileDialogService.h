#pragma once
// Answers the file dialogs from a queue of names, cancels when it is empty,
// and records the proposed names.
#include "app/FileDialogService.h"

#include <deque>
#include <vector>

class FakeFileDialogService : public FileDialogService {
public:
    QString GetSaveFileName(const void*, const QString& proposed) override
    {
        m_proposed.push_back(proposed);
        if (m_names.empty())
            return {};
        QString name = m_names.front();
        m_names.pop_front();
        return name;
    }
    // Takes its answer from the same queue.
    QString GetOpenFileName(const void* owner, const QString& proposed) override
    {
        return GetSaveFileName(owner, proposed);
    }
    void QueueFileName(const QString& path) { m_names.push_back(path); }
    const std::vector<QString>& Proposed() const { return m_proposed; }

private:
    std::deque<QString> m_names;
    std::vector<QString> m_proposed;
};
