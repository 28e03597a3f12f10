#pragma once
// Text entries (formulas, file names, keys, parameter names) are plain text: a NUL byte would
// cut a name short where the operating system or a parser reads it, and a line break or an
// escape would split or garble the message that echoes it. These helpers find such a byte,
// word its refusal, and escape it where a text has to be shown as it is.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorin {

/// True for the bytes of the C0 control characters (0x00 to 0x1F) and DEL (0x7F).
constexpr bool isControlByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

/// The byte offset (0-based) of the first control byte of text, or nothing.
std::optional<std::size_t> firstControlByte(std::string_view text);

/// "a control character (U+0000) at character 3": the first control byte of text, its code and
/// where it stands, characters counted from 1 with a UTF-8 sequence as one; empty text when
/// text holds none.
std::string controlCharacterPlace(std::string_view text);

/// text with each control byte written as an escape ("\n", "\t", "\r", or "\x1B"; a NUL as
/// "\0"), so that a path holding a line break stays on one line of a message. In a text that
/// holds such a byte every backslash is doubled too, so the escapes read back unambiguously;
/// a text without one comes back unchanged.
std::string escapedControls(std::string_view text);

} // namespace quorin
