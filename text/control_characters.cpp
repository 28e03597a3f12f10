/*
 * Scans a text byte by byte for control characters and words what it finds for messages.
 * firstControlByte does the search for both other functions, which return early when it finds
 * nothing.
 */
#include "text/control_characters.h"

#include <cstdio>

namespace quorin {

std::optional<std::size_t> firstControlByte(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (isControlByte(text[i]))
            return i;
    return std::nullopt;
}

std::string controlCharacterPlace(std::string_view text)
{
    const std::optional<std::size_t> at = firstControlByte(text);
    if (!at)
        return {};
    // UTF-8 continuation bytes (10xxxxxx) are not counted, so the place is in characters. In "é"
    // followed by a line feed the offset is 2, but only the first byte of "é" counts, which gives
    // character 2.
    std::size_t characters = 1;
    for (std::size_t i = 0; i < *at; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++characters;
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(static_cast<unsigned char>(text[*at])));
    return std::string("a control character (") + code + ") at character " + std::to_string(characters);
}

std::string escapedControls(std::string_view text)
{
    if (!firstControlByte(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        switch (c) {
        case '\0':
            out += "\\0";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        // Reached only when the text holds a control byte; otherwise the early return has left its
        // backslashes single.
        case '\\':
            out += "\\\\";
            break;
        default:
            if (isControlByte(c)) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += hex;
            } else {
                out += c;
            }
        }
    }
    return out;
}

} // namespace quorin
