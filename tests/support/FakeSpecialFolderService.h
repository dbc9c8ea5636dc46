#pragma once
// Records the last choice handed in and answers from a queue; an empty queue
// cancels.
#include "controls/SpecialFolderService.h"

#include <deque>
#include <vector>

class FakeSpecialFolderService : public SpecialFolderService {
public:
    std::optional<SpecialFolderChoice> ChooseSpecialFolder(QWidget*, int lastChoice) override
    {
        lastChoices.push_back(lastChoice);
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<std::optional<SpecialFolderChoice>> answers;
    std::vector<int> lastChoices;
};
