/*
 * Hands out the version text that the build defines as QUORIN_VERSION.
 */
#include "cli/exit_codes.h"

namespace quorin::cli {

const char* version() { return QUORIN_VERSION; }

} // namespace quorin::cli
