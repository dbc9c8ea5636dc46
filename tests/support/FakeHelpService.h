#pragma once
// Records help requests instead of opening anything.
#include "controls/HelpService.h"

#include <utility>
#include <vector>

class FakeHelpService : public HelpService {
public:
    void WinHelp(quintptr data, unsigned command) override { m_calls.emplace_back(data, command); }
    const std::vector<std::pair<quintptr, unsigned>>& Calls() const { return m_calls; }
    // The dialog ids asked for (data minus 0x20000), in order.
    std::vector<int> DialogIds() const
    {
        std::vector<int> ids;
        for (const auto& c : m_calls)
            ids.push_back(int(c.first - kDialogHelpBase));
        return ids;
    }

private:
    std::vector<std::pair<quintptr, unsigned>> m_calls;
};
