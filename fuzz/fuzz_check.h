#pragma once
// Property checks of the fuzzers: a broken property prints what broke and aborts, which
// libFuzzer reports as a crash and saves the input that caused it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

namespace quorin::fuzz {

/// A text the user sees holds no "NaN" and no "Inf" (nor "-Inf").
inline bool showsNoNonFinite(std::string_view text)
{
    return text.find("NaN") == std::string_view::npos && text.find("Inf") == std::string_view::npos;
}

} // namespace quorin::fuzz
