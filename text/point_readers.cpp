#include "text/point_readers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string_view>

#include "text/number_text.h"

namespace quorin {

namespace {

// A field longer than this cannot be a number anyone wrote by hand or exported; refusing it
// keeps a file without separators from being gathered into memory.
constexpr std::size_t kMaxFieldLength = 256;

// The UTF-8 byte order mark some editors put at the start of a text file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Number grammar shared by the file and the clipboard: [sign] digits [. digits]
// [E|D [sign] digits], with at least one mantissa digit; the word must be nothing else.
bool isNumberWord(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const std::size_t start = i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        if (i == start)
            return false;
    }
    return i == s.size();
}

// Value of a word that is one number with a finite double value; nothing otherwise.
std::optional<double> numberValue(std::string_view s)
{
    if (!isNumberWord(s))
        return std::nullopt;
    const std::optional<double> value = strictNumber(s);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// Finds the next word of text from pos that is a number, skipping separators and every other
// word. On success token is that word, value its value and pos the index just after it.
bool nextNumber(std::string_view text, std::size_t& pos, std::string_view& token, double& value)
{
    while (pos < text.size()) {
        while (pos < text.size() && isSeparator(text[pos]))
            ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && !isSeparator(text[pos]))
            ++pos;
        if (pos == start)
            break;
        const std::string_view candidate = text.substr(start, pos - start);
        if (const std::optional<double> v = numberValue(candidate)) {
            token = candidate;
            value = *v;
            return true;
        }
    }
    return false;
}

// Fields of a point-list file, pulled one at a time from a stream buffer so that reading
// stops as soon as the parser has what it needs.
class FieldReader {
public:
    explicit FieldReader(std::streambuf& buffer) : m_buffer(buffer) {}

    // Next field into field; false at the end of the input or for an overlong field.
    bool next(std::string& field)
    {
        using Traits = std::streambuf::traits_type;
        field.clear();
        Traits::int_type c = m_buffer.sgetc();
        while (!Traits::eq_int_type(c, Traits::eof()) && isSeparator(Traits::to_char_type(c)))
            c = m_buffer.snextc();
        while (!Traits::eq_int_type(c, Traits::eof()) && !isSeparator(Traits::to_char_type(c))) {
            if (field.size() == kMaxFieldLength)
                return false;
            field.push_back(Traits::to_char_type(c));
            c = m_buffer.snextc();
        }
        return !field.empty();
    }

private:
    std::streambuf& m_buffer;
};

// The count (at most maxPoints), then count pairs, into a scratch list that is handed out
// only when complete.
std::optional<PointList> parseFields(FieldReader& reader, int maxPoints)
{
    std::string field;
    if (!reader.next(field))
        return std::nullopt;
    if (std::string_view(field).starts_with(kByteOrderMark))
        field.erase(0, kByteOrderMark.size());
    const std::optional<double> count = numberValue(field);
    maxPoints = std::min(maxPoints, kMaxListPoints);
    if (!count || !(*count >= 0 && *count <= maxPoints) || std::floor(*count) != *count)
        return std::nullopt;
    const std::optional<std::int16_t> n = roundToInt16(*count);
    if (!n)
        return std::nullopt;

    PointList list;
    list.resize(*n);
    for (int i = 1; i <= list.ndata; ++i) {
        std::optional<double> x;
        std::optional<double> v;
        if (reader.next(field))
            x = numberValue(field);
        if (x && reader.next(field))
            v = numberValue(field);
        if (!x || !v)
            return std::nullopt;
        list.xa[i] = *x;
        list.ya[i] = *v;
    }
    sortPoints(list);
    return list;
}

} // namespace

bool word(std::string& x, std::string& w)
{
    std::size_t pos = 0;
    std::string_view token;
    double value = 0;
    if (!nextNumber(x, pos, token, value)) {
        w.clear();
        x.clear();
        return false;
    }
    w.assign(token);
    x.erase(0, pos);
    return true;
}

void sortPoints(PointList& list)
{
    const int n = std::min<int>(list.ndata, static_cast<int>(std::min(list.xa.size(), list.ya.size())) - 1);
    for (int j = 2; j <= n; ++j) {
        const double x = list.xa[j];
        const double v = list.ya[j];
        int i = j - 1;
        // Strict comparison: points with equal x keep their input order.
        while (i > 0 && list.xa[i] > x) {
            list.xa[i + 1] = list.xa[i];
            list.ya[i + 1] = list.ya[i];
            --i;
        }
        list.xa[i + 1] = x;
        list.ya[i + 1] = v;
    }
}

std::optional<PointList> parsePointFile(const std::string& text, int maxPoints)
{
    std::stringbuf buffer(text, std::ios::in);
    FieldReader reader(buffer);
    return parseFields(reader, maxPoints);
}

std::optional<PointList> readPointFile(const std::string& path, int maxPoints)
{
    try {
        if (path.empty())
            return std::nullopt;
        // Only a regular file: a directory, a device or a pipe could fail oddly, never end
        // (/dev/zero) or block the window until some writer appears.
        std::error_code ec;
        const std::filesystem::file_status status = std::filesystem::status(path, ec);
        if (ec || !std::filesystem::is_regular_file(status))
            return std::nullopt;
        // Binary mode: line ends are the parser's business, CR being a separator like LF.
        std::ifstream in(path, std::ios::in | std::ios::binary);
        if (!in.is_open())
            return std::nullopt;
        FieldReader reader(*in.rdbuf());
        return parseFields(reader, maxPoints);
    } catch (...) {
        return std::nullopt;
    }
}

PointList parseClipboardPoints(const std::string& text)
{
    // Scans the text in place from the front; no copy of it is ever cut off, so a long
    // clipboard costs one pass.
    PointList list;
    list.resize(kMaxClipboardPairs);
    std::size_t pos = 0;
    std::string_view token;
    double value = 0;
    int n = 0;
    while (n < kMaxClipboardPairs && nextNumber(text, pos, token, value)) {
        n = n + 1;
        list.xa[n] = value;
        // An odd count of numbers leaves the last point with V = 0.
        list.ya[n] = nextNumber(text, pos, token, value) ? value : 0.0;
    }
    list.resize(n);
    sortPoints(list);
    return list;
}

ListFieldTexts listFieldTexts(const PointList& list)
{
    ListFieldTexts texts;
    texts.count = numberText(list.ndata);
    if (list.holdsPoints()) {
        texts.min = numberText(list.xa[1]);
        texts.max = numberText(list.xa[list.ndata]);
    }
    return texts;
}

} // namespace quorin
