#pragma once
// Records every wizard request; each run takes the next scripted answer: a
// function that applies what the wizard would (its result is returned), or
// nothing, which cancels. An empty queue cancels.
#include "model/ProtectionWizard.h"

#include <deque>
#include <functional>
#include <vector>

class FakeProtectionWizard : public ProtectionWizardService {
public:
    using Script = std::function<bool(const WizardRequest&)>;
    bool RunProtectionWizard(const WizardRequest& request) override
    {
        requests.push_back(request);
        if (scripts.empty())
            return false;
        Script s = std::move(scripts.front());
        scripts.pop_front();
        return s ? s(request) : false;
    }
    void QueueCancel() { scripts.push_back(nullptr); }
    void QueueFinish(Script apply) { scripts.push_back(std::move(apply)); }

    std::deque<Script> scripts;
    std::vector<WizardRequest> requests;
};
