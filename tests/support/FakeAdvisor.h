#pragma once
// Records every advisor call and answers from a queue; an empty queue
// answers 0 (do not go on).
#include "platform/Advisor.h"

#include <deque>
#include <vector>

class FakeAdvisor : public DlgAdvisor {
public:
    struct Call {
        unsigned textId;
        int kind;
        int option;
        QString arg;
    };
    int Show(unsigned textId, int kind, int option, const QString& arg) override
    {
        calls.push_back({textId, kind, option, arg});
        if (answers.empty())
            return 0;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    void Reset() override { ++resets; }

    std::deque<int> answers;
    std::vector<Call> calls;
    int resets = 0;
};
