/*
 * Tries a strict number reading first and reports the leading number only when that reading fails.
 */
#include "text/field_reads.h"

#include "text/number_text.h"

namespace quorin {

std::string fieldReadSentence(const std::string& caption, const std::string& text)
{
    if (strictNumber(text))
        return {};
    return caption + ": \"" + text + "\" was read as " + numberText(leadingNumber(text)) + ".";
}

} // namespace quorin
