#pragma once
// A completed run made by hand: n points whose levels are lowest + v spacing (cm-1), for the
// commands that read only the levels of a run.
#include <memory>
#include <optional>
#include <utility>

#include "engine/solve.h"

namespace quorin::test {

inline std::shared_ptr<const Result> ladderRun(int n, double lowest = 0, double spacing = 1000)
{
    Workspace w(n);
    for (int i = 1; i <= n; ++i)
        w.d[static_cast<std::size_t>(i)] = lowest + (i - 1) * spacing;
    return std::make_shared<const Result>(Problem{}, std::move(w), std::nullopt);
}

} // namespace quorin::test
