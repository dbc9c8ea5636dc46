/*
 * Two questions share one script: QueueAnswer fills the queue, and AskPassword and AskNewPassword
 * each log a word for the question, then draw from that queue through Next. A test that triggers
 * both kinds must queue its answers in the order the questions will come, whatever their kind.
 */
#pragma once
#include "model/MasterPasswordService.h"

#include <deque>
#include <vector>

// Test double: answers from a queue, cancels when it is empty; records what
// was asked ("ask", "ask-retry", "new", "change").
class FakePasswordPrompt : public PasswordPrompt {
public:
    std::optional<QString> AskPassword(const void*, bool retry) override
    {
        m_asked.push_back(retry ? QStringLiteral("ask-retry") : QStringLiteral("ask"));
        return Next();
    }
    std::optional<QString> AskNewPassword(const void*, NewPasswordKind kind) override
    {
        m_asked.push_back(kind == NewPasswordKind::Change ? QStringLiteral("change") : QStringLiteral("new"));
        return Next();
    }
    void QueueAnswer(std::optional<QString> answer) { m_answers.push_back(std::move(answer)); }
    const std::vector<QString>& Asked() const { return m_asked; }

private:
    std::optional<QString> Next()
    {
        if (m_answers.empty())
            return std::nullopt;
        // Moved out before the pop, which destroys the front element.
        std::optional<QString> answer = std::move(m_answers.front());
        m_answers.pop_front();
        return answer;
    }
    std::deque<std::optional<QString>> m_answers;
    std::vector<QString> m_asked;
};
