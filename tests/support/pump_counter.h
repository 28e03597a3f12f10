#pragma once
// An engine observer that counts its pumps and stages, and can ask the run to stop.
#include <functional>
#include <vector>

#include "engine/observer.h"

namespace quorin::test {

class PumpCounter : public RunObserver {
public:
    void stageDone(Stage s) override { stages.push_back(s); }
    void pump() override
    {
        ++pumps;
        if (onPump)
            onPump();
    }
    bool stopRequested() override { return stopAfter > 0 && pumps >= stopAfter; }

    int pumps = 0;
    int stopAfter = 0; ///< ask to stop at this pump (0: never)
    std::vector<Stage> stages;
    std::function<void()> onPump;
};

} // namespace quorin::test
