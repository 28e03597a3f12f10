#pragma once
// Writing JSON as it goes, with numbers in the shortest text that reads back to the same
// double, so that a file written here and read again gives the numbers bit for bit.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quorin {

/// The shortest decimal text that reads back as the same double (std::to_chars without a
/// precision): "20", "0.9", "1e+20", "5e-324", "-0". NaN gives "nan", infinities "inf" and
/// "-inf" (callers writing JSON or CSV keep those out).
std::string roundTripText(double value);

/**
 * A streaming JSON writer: objects and arrays are opened and closed in order and written
 * straight to the stream, so an output of millions of numbers needs no tree in memory.
 * A container opened with oneLine = true is written on one line ({"a": 1, "b": 2}); the
 * others put each member on its own line, indented by two blanks per level.
 * Numbers are written with roundTripText, except -0, written "-0.0" so that a reader that
 * takes "-0" for the integer 0 keeps the sign; a number that is not finite, which JSON
 * cannot hold, is written as null. Misuse (a value where a key is due, unbalanced ends) is a
 * programmer error and is caught by assert.
 */
class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : m_out(out) {}

    void beginObject(bool oneLine = false);
    void endObject();
    void beginArray(bool oneLine = false);
    void endArray();
    /// The key of the next member of the open object.
    void key(std::string_view name);

    void value(double number);
    void value(int number);
    void value(std::int64_t number);
    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(bool flag);
    void null();

    /// Writes the final line break once the outermost container is closed.
    void finish();

private:
    struct Level {
        bool object;
        bool oneLine;
        bool empty = true;
    };
    void beforeValue();
    void beginContainer(bool object, bool oneLine, char open);
    void endContainer(bool object, char close);
    void newline(std::size_t depth);

    std::ostream& m_out;
    std::vector<Level> m_levels;
    bool m_afterKey = false;
};

/// A JSON string literal of text, quotes included, with '"', '\\' and control characters
/// escaped; other bytes (UTF-8 included) are copied as they are.
std::string jsonQuoted(std::string_view text);

} // namespace quorin
