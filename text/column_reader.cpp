#include "text/column_reader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>

#include "text/number_text.h"
#include "text/point_readers.h"

namespace quorin {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kQuoteLength = 24; // characters of a bad field shown in a message

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isPunctuation(char c) { return c == ',' || c == ';'; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A byte no text file holds: controls other than TAB, LF and CR.
bool isControl(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F; }

// A field as a message shows it: in quotes, cut to kQuoteLength characters, bytes that do not
// print as \xNN.
std::string quoted(std::string_view field)
{
    std::string out = "'";
    const std::size_t n = std::min(field.size(), kQuoteLength);
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (field.size() > n)
        out += "...";
    return out + "'";
}

std::string countWord(std::size_t n)
{
    static const char* const words[] = {"no", "one", "two", "three"};
    return n < 4 ? words[n] : std::to_string(n);
}

std::string lineText(int line) { return "line " + std::to_string(line) + ": "; }

// Value of a field that is one finite number: [sign] digits [. digits] [E|D [sign] digits].
std::optional<double> fieldNumber(std::string_view field)
{
    if (field.empty() || field.find_first_of(" \t") != std::string_view::npos)
        return std::nullopt;
    return strictNumber(field);
}

// The lines of a text, each with its 1-based number; LF, CR LF and CR end a line.
struct Line {
    std::string_view text;
    int number;
};

std::vector<Line> splitLines(std::string_view text)
{
    std::vector<Line> lines;
    int number = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.push_back({text.substr(start, i - start), number++});
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back({text.substr(start), number});
    return lines;
}

bool isComment(std::string_view trimmed) { return !trimmed.empty() && (trimmed[0] == '#' || trimmed[0] == '!'); }

// One line cut into fields. Separators are runs of blanks and at most one comma or semicolon
// ("1.2, 3500", "1.2;3500", "1.2\t3500"); two punctuation marks with nothing between them
// enclose an empty field.
struct Fields {
    std::vector<std::string_view> fields;
    bool emptyField = false;
    bool tightComma = false; ///< a comma with a digit straight on both sides ("1,207")
    bool otherSeparator = false; ///< a separator without a comma (blanks only, or a semicolon)
};

Fields splitFields(std::string_view line)
{
    Fields f;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i]) && !isPunctuation(line[i]))
            ++i;
        f.fields.push_back(line.substr(start, i - start));
        if (i == start)
            f.emptyField = true;
        if (i == line.size())
            break;
        // The separator: blanks, at most one comma or semicolon, blanks. A further comma or
        // semicolon starts the next field, which is then empty.
        const std::size_t sepStart = i;
        bool comma = false;
        bool semicolon = false;
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i < line.size() && isPunctuation(line[i])) {
            (line[i] == ',' ? comma : semicolon) = true;
            ++i;
            while (i < line.size() && isBlank(line[i]))
                ++i;
        }
        if (!comma)
            f.otherSeparator = true;
        if (comma && i == sepStart + 1 && sepStart > 0 && isDigit(line[sepStart - 1]) && i < line.size() &&
            isDigit(line[i]))
            f.tightComma = true;
        // A separator at the end of the line ("1.2, 3500,") ends it without an empty field.
    }
    return f;
}

// A field written as a number whose value is no finite double: "nan", "-inf", "Infinity"
// (any case), or a decimal number beyond the double range ("1e400").
bool isNonFiniteNumber(std::string_view field)
{
    if (!field.empty() && (field[0] == '+' || field[0] == '-'))
        field.remove_prefix(1);
    std::string word;
    for (char c : field)
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word == "nan" || word == "inf" || word == "infinity")
        return true;
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < word.size() && isDigit(word[i]))
        ++i, ++digits;
    if (i < word.size() && word[i] == '.')
        for (++i; i < word.size() && isDigit(word[i]); ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < word.size() && (word[i] == 'e' || word[i] == 'd')) {
        ++i;
        if (i < word.size() && (word[i] == '+' || word[i] == '-'))
            ++i;
        const std::size_t start = i;
        while (i < word.size() && isDigit(word[i]))
            ++i;
        if (i == start)
            return false;
    }
    return i == word.size() && !fieldNumber(field);
}

// The first field that is neither empty nor a number, if any.
std::optional<std::string_view> firstNonNumber(const std::vector<std::string_view>& fields)
{
    for (std::string_view field : fields)
        if (!field.empty() && !fieldNumber(field))
            return field;
    return std::nullopt;
}

// A decimal-comma field of a line for the message: the field pair around the first tight comma.
std::string decimalCommaExample(std::string_view line)
{
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
        if (line[i] != ',' || !isDigit(line[i - 1]) || !isDigit(line[i + 1]))
            continue;
        std::size_t a = i;
        while (a > 0 && !isBlank(line[a - 1]) && !isPunctuation(line[a - 1]))
            --a;
        std::size_t b = i + 1;
        while (b < line.size() && !isBlank(line[b]) && !isPunctuation(line[b]))
            ++b;
        return std::string(line.substr(a, b - a));
    }
    return {};
}

// A field of the point-list layout with its line.
struct ListField {
    std::string_view text;
    int line;
};

// The fields from the count line on, cut the way the point-list reader cuts them: blanks,
// TABs, commas and line breaks separate; comment lines are skipped.
std::vector<ListField> listFields(const std::vector<Line>& lines, std::size_t countIndex)
{
    std::vector<ListField> fields;
    for (std::size_t k = countIndex; k < lines.size(); ++k) {
        const std::string_view t = lines[k].text;
        if (isComment(trim(t)))
            continue;
        std::size_t i = 0;
        while (i < t.size()) {
            while (i < t.size() && (isBlank(t[i]) || t[i] == ','))
                ++i;
            const std::size_t start = i;
            while (i < t.size() && !isBlank(t[i]) && t[i] != ',')
                ++i;
            if (i > start)
                fields.push_back({t.substr(start, i - start), lines[k].number});
        }
    }
    return fields;
}

// What makes a point-list text unreadable, as a sentence naming the line. The read itself is
// parsePointFile's; this only words its refusal.
std::string pointListError(const std::vector<ListField>& fields, int maxPoints)
{
    const ListField& countField = fields.front();
    const std::optional<double> count = fieldNumber(countField.text);
    if (!count || !(*count >= 0 && *count <= maxPoints) || std::floor(*count) != *count)
        return lineText(countField.line) + "the point count must be a whole number from 0 to " +
               std::to_string(maxPoints) + ", found " + quoted(countField.text);
    const auto n = static_cast<std::size_t>(*count);
    for (std::size_t k = 1; k <= 2 * n; ++k) {
        if (k >= fields.size())
            return lineText(countField.line) + "the count announces " + std::to_string(n) +
                   " points, but the file ends after " + std::to_string((k - 1) / 2);
        if (!fieldNumber(fields[k].text))
            return lineText(fields[k].line) + "expected a number, found " + quoted(fields[k].text);
    }
    return lineText(countField.line) + "not a point list";
}

// What the window's reader lets pass but a file read for a run must not: a line holding more
// than one pair's worth of numbers (a three-column table after a count pairs its numbers
// across the columns), or more numbers after the announced pairs (the count disagrees with
// the file, and the points beyond it would be dropped). Words after the pairs are not read.
std::optional<std::string> pointCountError(const std::vector<ListField>& fields, std::size_t n)
{
    std::size_t k = 1;
    while (k < fields.size()) {
        const int line = fields[k].line;
        std::size_t numbers = 0;
        for (; k < fields.size() && fields[k].line == line; ++k)
            if (fieldNumber(fields[k].text) || isNonFiniteNumber(fields[k].text))
                ++numbers;
        if (numbers > 2)
            return lineText(line) + "expected two numbers (x and V), found " + countWord(numbers);
    }
    std::size_t extra = 0;
    for (k = 2 * n + 1; k < fields.size(); ++k)
        if (fieldNumber(fields[k].text) || isNonFiniteNumber(fields[k].text))
            ++extra;
    if (extra == 0)
        return std::nullopt;
    const std::string announced = lineText(fields.front().line) + "the count announces " + std::to_string(n) + " points";
    if (extra % 2 == 0)
        return announced + ", but the file holds " + std::to_string(n + extra / 2);
    return announced + ", but the file holds " + std::to_string(2 * n + extra) + " numbers after it, not " +
           std::to_string(2 * n);
}

// The point-list layout from the count line on. parsePointFile decides, so a file reads here
// exactly when Read File takes it; the rows are then the same fields in file order, each with
// the line of its x (comment lines are blanked for the reader, line numbers kept).
std::optional<ColumnTable> readPointListLayout(const std::vector<Line>& lines, std::size_t countIndex,
                                               int headerLines, int maxPoints, std::string& error)
{
    std::string rest;
    for (std::size_t k = countIndex; k < lines.size(); ++k) {
        if (!isComment(trim(lines[k].text)))
            rest += lines[k].text;
        rest += '\n';
    }
    const std::vector<ListField> fields = listFields(lines, countIndex);
    const std::optional<PointList> list = parsePointFile(rest, maxPoints);
    if (!list) {
        error = pointListError(fields, maxPoints);
        return std::nullopt;
    }
    if (const std::optional<std::string> wrong = pointCountError(fields, static_cast<std::size_t>(list->ndata))) {
        error = *wrong;
        return std::nullopt;
    }
    ColumnTable table;
    table.layout = PointFileLayout::PointList;
    table.columns = 2;
    table.headerLines = headerLines;
    const auto n = static_cast<std::size_t>(list->ndata);
    for (std::size_t i = 0; i < n && 2 * i + 2 < fields.size(); ++i) {
        const std::optional<double> x = fieldNumber(fields[2 * i + 1].text);
        const std::optional<double> v = fieldNumber(fields[2 * i + 2].text);
        if (!x || !v)
            break;
        table.rows.push_back({*x, *v, 0.0});
        table.lines.push_back(fields[2 * i + 1].line);
    }
    if (table.rows.size() != n) {
        // Cannot happen while both cut fields alike; the reader's sorted list is the answer.
        table.rows.clear();
        table.lines.clear();
        for (int i = 1; i <= list->ndata; ++i) {
            table.rows.push_back({list->xa[i], list->ya[i], 0.0});
            table.lines.push_back(lines[countIndex].number);
        }
    }
    return table;
}

} // namespace

std::optional<ColumnTable> parseColumnText(std::string_view text, std::string& error, int maxPoints)
{
    error.clear();
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        error = "the file is UTF-16 text; save it as UTF-8 or plain text";
        return std::nullopt;
    }
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    const std::vector<Line> lines = splitLines(text);
    for (const Line& line : lines) {
        for (char c : line.text) {
            if (isControl(static_cast<unsigned char>(c))) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(c));
                error = lineText(line.number) + "not a text file (it holds the byte " + hex + ")";
                return std::nullopt;
            }
        }
    }

    ColumnTable table;
    bool anyLine = false;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string_view t = trim(lines[k].text);
        if (!t.empty() && isComment(t) && table.rows.empty())
            table.comments.emplace_back(trim(t.substr(1)));
        if (t.empty() || isComment(t))
            continue;
        anyLine = true;
        const int number = lines[k].number;
        const Fields f = splitFields(t);
        const std::optional<std::string_view> bad = firstNonNumber(f.fields);
        const std::size_t numbers = static_cast<std::size_t>(
            std::count_if(f.fields.begin(), f.fields.end(), [](std::string_view s) { return !s.empty(); }));
        const bool decimalComma = !bad && numbers >= 2 && f.tightComma && f.otherSeparator;
        const auto decimalCommaError = [&] {
            error = lineText(number) + "decimal comma in '" + decimalCommaExample(t) +
                    "': write the decimal point as '.'";
        };

        if (table.rows.empty()) {
            // Before the first point: a lone number is the count of the point-list layout, a
            // line of numbers the first point of the columns, anything else a header.
            if (!bad && !f.emptyField && numbers == 1)
                return readPointListLayout(lines, k, table.headerLines, maxPoints, error);
            // A row of numbers of which one is not finite ("1.0 nan", "2.5 1e400") is a
            // point gone wrong, not a header: taking it for one would drop the point.
            const bool numericRow = f.fields.size() >= 2 && numbers == f.fields.size() &&
                                    std::all_of(f.fields.begin(), f.fields.end(), [](std::string_view s) {
                                        return fieldNumber(s) || isNonFiniteNumber(s);
                                    });
            if (bad && numericRow && f.fields.size() <= 3) {
                error = lineText(number) + "expected " + countWord(f.fields.size()) + " numbers, found " + quoted(*bad);
                return std::nullopt;
            }
            if (bad || numbers < 2) {
                ++table.headerLines;
                table.lastHeader = std::string(t);
                continue;
            }
            if (decimalComma) {
                decimalCommaError();
                return std::nullopt;
            }
            if (f.emptyField) {
                error = lineText(number) + "expected two or three numbers, found an empty field";
                return std::nullopt;
            }
            if (numbers > 3) {
                error = lineText(number) + "expected two or three numbers, found " + countWord(numbers) +
                        (f.tightComma ? "; with decimal commas, write the decimal point as '.' instead" : "");
                return std::nullopt;
            }
            table.columns = static_cast<int>(numbers);
        }

        const std::string expected = "expected " + countWord(static_cast<std::size_t>(table.columns)) + " numbers";
        if (decimalComma) {
            decimalCommaError();
            return std::nullopt;
        }
        if (bad) {
            error = lineText(number) + expected + ", found " + quoted(*bad);
            return std::nullopt;
        }
        if (f.emptyField) {
            error = lineText(number) + expected + ", found an empty field";
            return std::nullopt;
        }
        if (f.fields.size() != static_cast<std::size_t>(table.columns)) {
            error = lineText(number) + expected + ", found " + countWord(f.fields.size());
            return std::nullopt;
        }
        if (table.rows.size() == static_cast<std::size_t>(maxPoints)) {
            error = lineText(number) + "more than " + std::to_string(maxPoints) +
                    " points; a point list holds at most " + std::to_string(maxPoints);
            return std::nullopt;
        }
        std::array<double, 3> row{};
        for (std::size_t c = 0; c < f.fields.size(); ++c)
            row[c] = *fieldNumber(f.fields[c]);
        table.rows.push_back(row);
        table.lines.push_back(number);
    }

    if (!anyLine) {
        error = "the file is empty";
        return std::nullopt;
    }
    if (table.rows.empty()) {
        error = "no points found: no line holds two or three numbers";
        return std::nullopt;
    }
    return table;
}

std::optional<ColumnTable> readColumnFile(const std::string& path, std::string& error, int maxPoints)
{
    error.clear();
    const std::string label = path + ": ";
    try {
        std::error_code ec;
        const std::filesystem::file_status status = std::filesystem::status(path, ec);
        if (path.empty() || !std::filesystem::exists(status)) {
            error = label + "no such file";
            return std::nullopt;
        }
        if (std::filesystem::is_directory(status)) {
            error = label + "is a folder, not a file";
            return std::nullopt;
        }
        if (!std::filesystem::is_regular_file(status)) {
            error = label + "not a regular file";
            return std::nullopt;
        }
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        if (ec || size > kMaxPotentialFileBytes) {
            error = label + "too large for a potential file (at most " + std::to_string(kMaxPotentialFileBytes >> 20) +
                    " MB)";
            return std::nullopt;
        }
        errno = 0;
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
        if (!in) {
            error = label + "cannot be read (" + std::strerror(errno) + ")";
            return std::nullopt;
        }
        std::string text(static_cast<std::size_t>(size), '\0');
        const std::size_t got = std::fread(text.data(), 1, text.size(), in.get());
        if (std::ferror(in.get())) {
            error = label + "cannot be read (" + std::strerror(errno) + ")";
            return std::nullopt;
        }
        text.resize(got);
        std::optional<ColumnTable> table = parseColumnText(text, error, maxPoints);
        if (!table)
            error = label + error;
        return table;
    } catch (const std::exception& e) {
        error = label + "cannot be read (" + e.what() + ")";
        return std::nullopt;
    }
}

std::optional<ColumnTable> readColumnStream(std::istream& in, std::string& error, int maxPoints)
{
    error.clear();
    try {
        std::string text(kMaxPotentialFileBytes + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        if (in.bad()) {
            error = "cannot be read";
            return std::nullopt;
        }
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxPotentialFileBytes) {
            error = "too large for a potential file (at most " + std::to_string(kMaxPotentialFileBytes >> 20) + " MB)";
            return std::nullopt;
        }
        return parseColumnText(text, error, maxPoints);
    } catch (const std::exception& e) {
        error = std::string("cannot be read (") + e.what() + ")";
        return std::nullopt;
    }
}

std::optional<PointList> importPoints(const ColumnTable& table, const ImportOptions& options, std::string& error)
{
    error.clear();
    int xc = 1;
    int vc = 2;
    if (table.columns == 3) {
        for (const int c : {options.xColumn, options.vColumn}) {
            if (c < 1 || c > 3) {
                error = "column " + std::to_string(c) + " is not in the file: it has three columns";
                return std::nullopt;
            }
        }
        if (options.xColumn == options.vColumn) {
            error = "x and V cannot be the same column (" + std::to_string(options.xColumn) + ")";
            return std::nullopt;
        }
        xc = options.xColumn;
        vc = options.vColumn;
    }
    const std::size_t n = table.rows.size();
    if (n < 2) {
        error = "the file holds " + std::string(n == 1 ? "only one point" : "no points") +
                "; a potential curve needs at least two";
        return std::nullopt;
    }
    if (n > static_cast<std::size_t>(kMaxListPoints)) {
        error = "more than " + std::to_string(kMaxListPoints) + " points";
        return std::nullopt;
    }

    std::vector<double> x(n);
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double xRaw = table.rows[i][static_cast<std::size_t>(xc - 1)];
        const double vRaw = table.rows[i][static_cast<std::size_t>(vc - 1)];
        x[i] = toAngstrom(xRaw, options.xUnit);
        v[i] = toWavenumber(vRaw, options.vUnit);
        if (!std::isfinite(x[i])) {
            error = lineText(table.lines[i]) + "x = " + numberText(xRaw) + " " + std::string(unitName(options.xUnit)) +
                    " is out of range in " + (options.xUnit >= LengthUnit::Radian ? "radians" : "angstrom");
            return std::nullopt;
        }
        if (!std::isfinite(v[i])) {
            error = lineText(table.lines[i]) + "V = " + numberText(vRaw) + " " + std::string(unitName(options.vUnit)) +
                    " is out of range in cm-1";
            return std::nullopt;
        }
    }

    if (options.shiftToMinimum) {
        const double vmin = *std::min_element(v.begin(), v.end());
        for (double& value : v)
            value = value - vmin;
    }

    // Sorted by x; equal x keep their file order, as the readers keep them.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
    for (std::size_t k = 1; k < n; ++k) {
        const std::size_t a = order[k - 1];
        const std::size_t b = order[k];
        if (x[a] == x[b]) {
            const double xRaw = table.rows[a][static_cast<std::size_t>(xc - 1)];
            const int la = std::min(table.lines[a], table.lines[b]);
            const int lb = std::max(table.lines[a], table.lines[b]);
            error = (la == lb ? "line " + std::to_string(la)
                              : "lines " + std::to_string(la) + " and " + std::to_string(lb)) +
                    ": bad data list: x = " + numberText(xRaw) + " is given twice";
            return std::nullopt;
        }
    }

    PointList list;
    list.resize(static_cast<int>(n));
    for (std::size_t k = 0; k < n; ++k) {
        list.xa[k + 1] = x[order[k]];
        list.ya[k + 1] = v[order[k]];
    }
    list.interpolation = options.interpolation;
    return list;
}

UnitGuess guessUnits(std::string_view header)
{
    struct LengthWord {
        std::string_view word;
        LengthUnit unit;
    };
    struct EnergyWord {
        std::string_view word;
        EnergyUnit unit;
    };
    static constexpr LengthWord lengths[] = {
        {"bohr", LengthUnit::Bohr},          {"bohrs", LengthUnit::Bohr},       {"a0", LengthUnit::Bohr},
        {"angstrom", LengthUnit::Angstrom},  {"angstroms", LengthUnit::Angstrom}, {"\xC3\x85", LengthUnit::Angstrom},
        {"\xC3\xA5", LengthUnit::Angstrom}, {"pm", LengthUnit::Picometre},    {"nm", LengthUnit::Nanometre},
        {"rad", LengthUnit::Radian},         {"radian", LengthUnit::Radian},    {"radians", LengthUnit::Radian},
        {"deg", LengthUnit::Degree},         {"degree", LengthUnit::Degree},    {"degrees", LengthUnit::Degree},
    };
    static constexpr EnergyWord energies[] = {
        {"hartree", EnergyUnit::Hartree},  {"hartrees", EnergyUnit::Hartree},           {"eh", EnergyUnit::Hartree},
        {"ev", EnergyUnit::ElectronVolt},  {"kj", EnergyUnit::KilojoulePerMole},       {"kcal", EnergyUnit::KilocaloriePerMole},
        {"cm", EnergyUnit::Wavenumber},
    };
    UnitGuess guess;
    std::size_t i = 0;
    while (i < header.size()) {
        const auto wordChar = [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return std::isalnum(u) || u >= 0x80;
        };
        while (i < header.size() && !wordChar(header[i]))
            ++i;
        std::string word;
        while (i < header.size() && wordChar(header[i]))
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(header[i++])));
        if (!guess.x)
            for (const LengthWord& w : lengths)
                if (w.word == word)
                    guess.x = w.unit;
        if (!guess.v)
            for (const EnergyWord& w : energies)
                if (w.word == word)
                    guess.v = w.unit;
    }
    return guess;
}

std::string importSummary(const PointList& list, LengthUnit xUnit)
{
    if (!list.holdsPoints())
        return "no points";
    const std::string unit = xUnit >= LengthUnit::Radian ? " rad" : " \xC3\x85";
    int low = 1;
    for (int i = 2; i <= list.ndata; ++i)
        if (list.ya[i] < list.ya[low])
            low = i;
    return std::to_string(list.ndata) + (list.ndata == 1 ? " point" : " points") + ", x from " +
           numberText(list.xa[1]) + " to " + numberText(list.xa[list.ndata]) + unit + "; lowest point V = " +
           numberText(list.ya[low]) + " cm-1 at x = " + numberText(list.xa[low]) + unit;
}

} // namespace quorin
