#pragma once
// The safety net of every slot: no exception may leave a Qt slot, so each slot body runs
// through guarded(), which catches anything thrown and shows it in one message box.
#include <functional>

#include "gui/core/services.h"

namespace quorin {

/// Runs body; an exception it throws is shown as "Unexpected error: ..." titled "ERROR".
void guarded(Services& services, const std::function<void()>& body);

} // namespace quorin
