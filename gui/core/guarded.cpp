/*
 * Runs the body and turns a thrown exception into a message; the caller then continues unaware,
 * and nothing the body changed is rolled back.
 */
#include "gui/core/guarded.h"

#include <exception>
#include <string>

namespace quorin {

void guarded(Services& services, const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        services.message("ERROR", std::string("Unexpected error: ") + e.what());
    } catch (...) {
        services.message("ERROR", "Unexpected error.");
    }
}

} // namespace quorin
