#pragma once
// Records every message box and answers from a queue (the default answer when
// the queue is empty).
#include "platform/MsgService.h"

#include <deque>
#include <vector>

class FakeMsgService : public MsgService {
public:
    int Show(const MsgRequest& request) override
    {
        m_requests.push_back(request);
        if (m_answers.empty())
            return m_default;
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    void SetDefaultAnswer(int answer) { m_default = answer; }
    const std::vector<MsgRequest>& Requests() const { return m_requests; }
    void Clear()
    {
        m_requests.clear();
        m_answers.clear();
    }

private:
    std::vector<MsgRequest> m_requests;
    std::deque<int> m_answers;
    int m_default = IDCANCEL;
};
