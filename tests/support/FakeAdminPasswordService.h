#pragma once
#include "model/MasterPassword.h"

#include <deque>
#include <optional>
#include <vector>

// Test double: answers from a queue; a text is "entered" and accepted, an
// empty optional refuses. Refuses when the queue is empty.
class FakeAdminPasswordService : public AdminPasswordService {
public:
    struct Call {
        const void* owner;
        uint32_t mode;
        KPWD block;
        int flags;
    };

    bool VerifyAdminPW(const void* owner, uint32_t mode, KEY_PW_DATA_EX& record, int flags) override
    {
        m_calls.push_back({owner, mode, record.m_kpwd, flags});
        if (m_answers.empty() || !m_answers.front()) {
            if (!m_answers.empty())
                m_answers.pop_front();
            return false;
        }
        record.m_password = *m_answers.front();
        m_answers.pop_front();
        return true;
    }

    void QueueAnswer(std::optional<QString> password) { m_answers.push_back(std::move(password)); }
    const std::vector<Call>& Calls() const { return m_calls; }

private:
    std::deque<std::optional<QString>> m_answers;
    std::vector<Call> m_calls;
};
