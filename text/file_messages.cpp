/*
 * Puts a path and a reason into a failed-save message of three CR LF separated lines.
 */
#include "text/file_messages.h"

namespace quorin {

std::string saveFailedText(const std::string& path, const std::string& reason)
{
    return "Could not save " + path + ":\r\n" + reason + "\r\nNothing was written; a file already there is unchanged.";
}

} // namespace quorin
