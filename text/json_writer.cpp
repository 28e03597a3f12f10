/*
 * Streams JSON text to an output stream as the calls arrive, keeping only a stack of the open
 * containers and a flag that says a key has just been written. Values, nested containers included,
 * go through beforeValue, which puts the comma and the line break or blank in front of them; key
 * does the same for members of an object. The matching begin, key and end calls must come in
 * order, because text already written is not taken back. Strings and numbers become text in two
 * free functions that need no writer.
 */
#include "text/json_writer.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>

namespace quorin {

// The longest shortest form of a double has 24 characters, as in -2.2250738585072014e-308, so 32
// are enough. std::to_chars writes no terminating null, hence the string is built from the two
// pointers.
std::string roundTripText(double value)
{
    std::array<char, 32> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    assert(ec == std::errc());
    (void)ec;
    return std::string(buffer.data(), end);
}

std::string jsonQuoted(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string q;
    q.reserve(text.size() + 2);
    q += '"';
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below; as unsigned they are copied unchanged.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            q += "\\\"";
            break;
        case '\\':
            q += "\\\\";
            break;
        case '\n':
            q += "\\n";
            break;
        case '\r':
            q += "\\r";
            break;
        case '\t':
            q += "\\t";
            break;
        default:
            if (u < 0x20) {
                q += "\\u00";
                q += kHex[u >> 4];
                q += kHex[u & 15];
            } else {
                q += c;
            }
        }
    }
    q += '"';
    return q;
}

void JsonWriter::newline(std::size_t depth)
{
    m_out << '\n';
    for (std::size_t i = 0; i < depth; ++i)
        m_out << "  ";
}

// Writes what separates a value from its predecessor in the open container. Values 1 and 2 in a
// one-line array give [1, 2]; otherwise each goes on its own line, with the comma at the end of
// the line before.
void JsonWriter::beforeValue()
{
    // After a key the separator is already out, so the value follows on the same line; clearing
    // the flag lets the next key pass its assert.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_levels.empty())
        return;
    Level& level = m_levels.back();
    assert(!level.object);
    if (!level.empty)
        m_out << ',';
    if (level.oneLine) {
        if (!level.empty)
            m_out << ' ';
    } else {
        newline(m_levels.size());
    }
    level.empty = false;
}

void JsonWriter::key(std::string_view name)
{
    assert(!m_levels.empty() && m_levels.back().object && !m_afterKey);
    Level& level = m_levels.back();
    if (!level.empty)
        m_out << ',';
    if (level.oneLine) {
        if (!level.empty)
            m_out << ' ';
    } else {
        newline(m_levels.size());
    }
    level.empty = false;
    m_out << jsonQuoted(name) << ": ";
    m_afterKey = true;
}

void JsonWriter::beginContainer(bool object, bool oneLine, char open)
{
    // This must run before the push, since the comma and indent belong to the parent container,
    // not to the new one.
    beforeValue();
    m_out << open;
    // A container inside a one-line container is on that line too.
    const bool inLine = oneLine || (!m_levels.empty() && m_levels.back().oneLine);
    m_levels.push_back({object, inLine});
}

void JsonWriter::endContainer(bool object, char close)
{
    assert(!m_levels.empty() && m_levels.back().object == object && !m_afterKey);
    (void)object;
    // A copy, because the pop ends the element's life. The line break comes after the pop so that
    // the bracket is indented to the parent's depth; an empty container closes directly, as [] or
    // {}.
    const Level level = m_levels.back();
    m_levels.pop_back();
    if (!level.oneLine && !level.empty)
        newline(m_levels.size());
    m_out << close;
}

void JsonWriter::beginObject(bool oneLine) { beginContainer(true, oneLine, '{'); }
void JsonWriter::endObject() { endContainer(true, '}'); }
void JsonWriter::beginArray(bool oneLine) { beginContainer(false, oneLine, '['); }
void JsonWriter::endArray() { endContainer(false, ']'); }

void JsonWriter::value(double number)
{
    beforeValue();
    if (!std::isfinite(number))
        m_out << "null";
    else if (number == 0 && std::signbit(number))
        m_out << "-0.0"; // "-0" reads back as the integer 0 in readers that keep integers apart
    else
        m_out << roundTripText(number);
}

void JsonWriter::value(int number) { value(static_cast<std::int64_t>(number)); }

void JsonWriter::value(std::int64_t number)
{
    beforeValue();
    // to_chars rather than <<, which would follow a stream locale's digit grouping.
    std::array<char, 24> buffer{};
    // The longest value, -9223372036854775808, has 20 characters, so the buffer of 24 cannot be
    // too short and the error code needs no test.
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    (void)ec;
    m_out.write(buffer.data(), end - buffer.data());
}

void JsonWriter::value(std::string_view text)
{
    beforeValue();
    m_out << jsonQuoted(text);
}

void JsonWriter::value(bool flag)
{
    beforeValue();
    m_out << (flag ? "true" : "false");
}

void JsonWriter::null()
{
    beforeValue();
    m_out << "null";
}

void JsonWriter::finish()
{
    assert(m_levels.empty());
    m_out << '\n';
}

} // namespace quorin
