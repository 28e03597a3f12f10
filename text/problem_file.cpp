#include "text/problem_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/formula.h"
#include "engine/problem_warnings.h"
#include "text/control_characters.h"
#include "text/diatomic_text.h"
#include "text/nearest_name.h"
#include "text/number_text.h"
#include "text/point_readers.h"

namespace quorin {

namespace {

using Json = nlohmann::json;

constexpr std::array<std::string_view, 6> kSourceNames{"morse", "double-well", "cos", "square-well", "points", "formula"};
constexpr std::array<std::string_view, 3> kMorseParams{"Re", "beta", "De"};
constexpr std::array<std::string_view, 6> kDoubleWellParams{"C2", "C4", "C6", "C8", "C10", "C12"};
constexpr std::array<std::string_view, 7> kCosParams{"V1", "V2", "V3", "V4", "V6", "V12", "V0"};
constexpr std::array<std::string_view, 2> kSquareWellParams{"x1", "x2"};
constexpr std::array<std::string_view, 13> kKeys{"source", "params", "xmin", "xmax", "points", "mass", "data",
                                                 "data_file", "expr", "solver", "levels", "period", "interpolation"};
constexpr std::array<std::string_view, 2> kInterpolationNames{"cubic", "rational"};
constexpr std::array<std::string_view, 3> kSolverNames{"auto", "dense", "iterative"};

// Thrown inside the reader with its sentence; caught at its boundary.
struct FileError {
    std::string text;
};

std::string inQuotes(std::string_view name) { return "\"" + std::string(name) + "\""; }

std::string typeName(const Json& j)
{
    if (j.is_string())
        return "a string";
    if (j.is_boolean())
        return "true or false";
    if (j.is_null())
        return "null";
    if (j.is_array())
        return "an array";
    if (j.is_object())
        return "an object";
    return "a number";
}

double number(const Json& j, const std::string& what)
{
    if (!j.is_number())
        throw FileError{what + " must be a number, not " + typeName(j)};
    const double value = j.get<double>();
    // Integers beyond 2^64 arrive as doubles and cannot overflow; this is the guard for
    // the conversions that can.
    if (!std::isfinite(value))
        throw FileError{what + " must be a finite number"};
    return value;
}

// 1-based line and column of the character at 1-based byte position `byte`.
std::string lineColumn(std::string_view text, std::size_t byte)
{
    const std::size_t at = std::min(byte == 0 ? 0 : byte - 1, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1);
}

// nlohmann's message without its "[json.exception.NAME.ID] " tag and its "parse error at
// line L, column C: " prefix, whose column this version miscounts after a line break.
std::string reason(std::string what)
{
    if (what.starts_with("[")) {
        const std::size_t tag = what.find("] ");
        if (tag != std::string::npos)
            what.erase(0, tag + 2);
    }
    if (what.starts_with("parse error")) {
        const std::size_t colon = what.find(": ");
        if (colon != std::string::npos)
            what.erase(0, colon + 2);
    }
    // The parser quotes what it last read ("last read: '...'", "parsing '1e400'"), which for
    // an unclosed string or a long number is the rest of the file: at most 64 characters.
    std::string cut;
    std::size_t from = 0;
    for (std::size_t open = what.find('\''); open != std::string::npos; open = what.find('\'', from)) {
        std::size_t close = what.find('\'', open + 1);
        if (close == std::string::npos)
            close = what.size();
        cut.append(what, from, open + 1 - from);
        const std::size_t length = close - open - 1;
        cut.append(what, open + 1, std::min(length, kMaxSuggestedWord));
        if (length > kMaxSuggestedWord)
            cut += "...";
        from = close;
        if (from == what.size())
            break;
        cut += '\'';
        ++from;
    }
    if (from < what.size())
        cut.append(what, from, std::string::npos);
    // A quote inside the quoted text ends the cut early and leaves the rest whole: the
    // sentence as a whole stays short as well.
    constexpr std::size_t kMaxReason = 240;
    if (cut.size() > kMaxReason) {
        std::size_t end = kMaxReason;
        while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80)
            --end; // not inside a UTF-8 sequence
        cut.resize(end);
        cut += "...";
    }
    return cut;
}

// Longest text entry a problem file has reason to hold: a file name.
constexpr std::size_t kMaxTextBytes = 4096;

// Looks for strings far longer than any entry before the JSON parser is given the text: the
// parser takes about 20 ns a character, and a refusal should come at once. A key that long is
// unknown whatever it says; a value that long fits no entry.
void refuseLongTexts(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"')
            continue;
        const std::size_t start = ++i;
        while (i < text.size() && text[i] != '"')
            i += text[i] == '\\' ? 2 : 1;
        if (i >= text.size())
            return; // not closed: the parser says where
        if (i - start <= kMaxTextBytes)
            continue;
        const std::string_view s = text.substr(start, i - start);
        std::size_t next = i + 1;
        while (next < text.size() && (text[next] == ' ' || text[next] == '\t' || text[next] == '\n' || text[next] == '\r'))
            ++next;
        if (next < text.size() && text[next] == ':')
            throw FileError{"unknown key " + quotedWord(s)};
        throw FileError{lineColumn(text, start) + ": the text " + quotedWord(s) + " is longer than any entry takes"};
    }
}

// An escape such as \u0000 puts a control character into a string that the raw text did not
// hold. No entry can use one: a NUL would cut a file name or a formula short where it is read,
// so every key and every string is refused with the place of its first one.
void refuseControlCharacters(const Json& j, const std::string& where)
{
    if (j.is_string()) {
        const std::string& text = j.get_ref<const std::string&>();
        if (firstControlByte(text))
            throw FileError{(where.empty() ? std::string("a string") : where) + " holds " + controlCharacterPlace(text)};
        return;
    }
    if (j.is_array()) {
        for (const Json& item : j)
            refuseControlCharacters(item, where);
        return;
    }
    if (!j.is_object())
        return;
    for (const auto& item : j.items()) {
        const std::string& key = item.key();
        if (firstControlByte(key))
            throw FileError{"the key " + quotedWord(escapedControls(key)) + (where.empty() ? "" : " in " + where) +
                            " holds " + controlCharacterPlace(key)};
        refuseControlCharacters(item.value(), quotedWord(key));
    }
}

// The JSON tree of the text. A repeated key in one object is refused: the file would say
// two things and nlohmann would silently keep the last.
Json parseJson(std::string_view text)
{
    std::vector<std::set<std::string>> keys;
    std::string repeated;
    const Json::parser_callback_t track = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
        case Json::parse_event_t::object_start:
            keys.emplace_back();
            break;
        case Json::parse_event_t::object_end:
            keys.pop_back();
            break;
        case Json::parse_event_t::key:
            if (!keys.back().insert(parsed.get<std::string>()).second && repeated.empty())
                repeated = parsed.get<std::string>();
            break;
        default:
            break;
        }
        return true;
    };
    // The parser takes a NUL byte for the end of the text and would accept what stands
    // before it; no control byte belongs in JSON text, so all are refused alike.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", c);
            throw FileError{lineColumn(text, i + 1) + ": not a text file (it holds the byte " + hex + ")"};
        }
    }
    refuseLongTexts(text);
    try {
        Json j = Json::parse(text.begin(), text.end(), track);
        if (!repeated.empty())
            throw FileError{"key " + quotedWord(escapedControls(repeated)) + " is given twice"};
        refuseControlCharacters(j, "");
        return j;
    } catch (const Json::parse_error& e) {
        throw FileError{lineColumn(text, e.byte) + ": not valid JSON (" + reason(e.what()) + ")"};
    } catch (const Json::exception& e) {
        // A number beyond the double range ("number overflow parsing '1e400'").
        throw FileError{"not a usable number: " + reason(e.what())};
    }
}

// "unknown key "pionts"; did you mean "points"?", the suggestion only for a word short enough
// to have been meant as a name.
std::string unknownName(const std::string& what, std::string_view word, std::span<const std::string_view> valid)
{
    const std::string nearest = nearestName(word, valid);
    if (nearest.empty())
        return what + quotedWord(word);
    return what + quotedWord(word) + "; did you mean " + inQuotes(nearest) + "?";
}

void checkKey(const std::string& key, std::span<const std::string_view> valid, const std::string& where)
{
    for (const std::string_view name : valid)
        if (key == name)
            return;
    if (valid.empty())
        throw FileError{where + "has no entry " + quotedWord(key)};
    throw FileError{unknownName("unknown " + where + "key ", key, valid)};
}

void checkFormulaParam(const std::string& key, const std::vector<std::string>& names)
{
    if (std::find(names.begin(), names.end(), key) != names.end())
        return;
    if (names.empty())
        throw FileError{"\"formula\" parameter " + quotedWord(key) + ": the formula uses no parameters"};
    const std::vector<std::string_view> views(names.begin(), names.end());
    const std::string nearest = nearestName(key, views);
    throw FileError{"\"formula\" parameter " + quotedWord(key) + " is not a name the formula uses" +
                    (nearest.empty() ? std::string() : "; did you mean " + inQuotes(nearest) + "?")};
}

PointList inlineList(const Json& data, int maxPoints)
{
    if (!data.is_array())
        throw FileError{"\"data\" must be an array of [x, V] pairs, not " + typeName(data)};
    if (data.size() > static_cast<std::size_t>(maxPoints))
        throw FileError{"\"data\" holds " + std::to_string(data.size()) + " points; at most " +
                        std::to_string(maxPoints) + " are allowed"};
    PointList list;
    list.resize(static_cast<int>(data.size()));
    int i = 0;
    for (const Json& pair : data) {
        ++i;
        const std::string where = "\"data\" point " + std::to_string(i);
        if (!pair.is_array() || pair.size() != 2)
            throw FileError{where + " must be a pair [x, V]"};
        list.xa[static_cast<std::size_t>(i)] = number(pair[0], where + " x");
        list.ya[static_cast<std::size_t>(i)] = number(pair[1], where + " V");
    }
    sortPoints(list);
    return list;
}

ProblemEntries entriesFromJson(const Json& j, const ProblemFileOrigin& origin)
{
    if (!j.is_object())
        throw FileError{"a problem file must hold one JSON object, not " + typeName(j)};
    for (const auto& item : j.items())
        checkKey(item.key(), kKeys, "");

    ProblemEntries e;
    if (j.contains("source")) {
        const Json& s = j.at("source");
        if (!s.is_string())
            throw FileError{"\"source\" must be a string, not " + typeName(s)};
        const std::string name = s.get<std::string>();
        e.source = sourceFromName(name);
        if (!e.source)
            throw FileError{unknownName("unknown source ", name, kSourceNames)};
    }
    const SourceKind source = e.source.value_or(SourceKind::Morse);

    if (j.contains("expr")) {
        const Json& x = j.at("expr");
        if (source != SourceKind::Formula)
            throw FileError{"\"expr\" belongs to \"source\": \"formula\" only"};
        if (!x.is_string())
            throw FileError{"\"expr\" must be a string, not " + typeName(x)};
        e.expr = x.get<std::string>();
    }
    // A formula's parameters are the names its expression uses; an expression that cannot be
    // parsed names none, and the run says why.
    std::optional<std::vector<std::string>> formulaNames;
    if (e.expr)
        if (auto names = formulaParameters(*e.expr); std::holds_alternative<std::vector<std::string>>(names))
            formulaNames = std::move(std::get<std::vector<std::string>>(names));

    if (j.contains("params")) {
        const Json& params = j.at("params");
        if (!params.is_object())
            throw FileError{"\"params\" must be an object, not " + typeName(params)};
        const std::string where = "\"" + std::string(sourceName(source)) + "\" parameter ";
        for (const auto& item : params.items()) {
            if (source == SourceKind::Formula) {
                if (formulaNames)
                    checkFormulaParam(item.key(), *formulaNames);
            } else {
                checkKey(item.key(), paramNames(source), source == SourceKind::Points ? "the \"points\" source " : where);
            }
            e.params[item.key()] = number(item.value(), "parameter " + inQuotes(item.key()));
        }
    }

    const auto optionalNumber = [&](const char* key, std::optional<double>& into) {
        if (j.contains(key))
            into = number(j.at(key), inQuotes(key));
    };
    optionalNumber("xmin", e.xmin);
    optionalNumber("xmax", e.xmax);
    optionalNumber("points", e.points);
    // The mass: a number, or two atoms as a string, "H-1,Cl-35" (their reduced mass).
    if (j.contains("mass") && j.at("mass").is_string()) {
        const std::string atoms = j.at("mass").get<std::string>();
        // Two atoms are a few characters; a longer text is neither quoted whole nor parsed.
        if (atoms.size() > kMaxSuggestedWord)
            throw FileError{"\"mass\" " + quotedWord(atoms) + ": not two atoms such as \"H-1,Cl-35\""};
        const MassText m = massFromText(atoms);
        if (!m.mass || !m.first)
            throw FileError{"\"mass\" " + quotedWord(atoms) + ": " +
                            (m.mass ? std::string("as a string it names two atoms, such as \"H-1,Cl-35\"; write a number without quotes") : m.error)};
        e.mass = *m.mass;
    } else {
        optionalNumber("mass", e.mass);
    }

    if (j.contains("solver")) {
        const Json& s = j.at("solver");
        if (!s.is_string())
            throw FileError{"\"solver\" must be a string, not " + typeName(s)};
        const std::string name = s.get<std::string>();
        e.solver = solverFromName(name);
        if (!e.solver)
            throw FileError{unknownName("unknown solver ", name, kSolverNames)};
    }

    if (j.contains("levels")) {
        // "listed", "bound", "all" or a count of 1 or more.
        const Json& l = j.at("levels");
        const std::string mustBe = "\"levels\" must be \"listed\", \"bound\", \"all\" or a whole number of 1 or more";
        if (l.is_string()) {
            const std::string name = l.get<std::string>();
            if (name == "listed")
                e.levels = LevelRequest{LevelRequest::Kind::Listed, 0};
            else if (name == "bound")
                e.levels = LevelRequest{LevelRequest::Kind::Bound, 0};
            else if (name == "all")
                e.levels = LevelRequest{LevelRequest::Kind::All, 0};
            else
                throw FileError{mustBe + ", not " + quotedWord(name)};
        } else {
            const double count = l.is_number() ? l.get<double>() : 0;
            if (!l.is_number() || !(count >= 1) || count != std::floor(count) || count > 1e9)
                throw FileError{mustBe + (l.is_number() ? std::string() : ", not " + typeName(l))};
            e.levels = LevelRequest{LevelRequest::Kind::Count, static_cast<int>(count)};
        }
    }
    if (j.contains("period")) {
        if (source != SourceKind::Formula)
            throw FileError{"\"period\" belongs to \"source\": \"formula\" only (the cosine series is periodic already)"};
        const double period = number(j.at("period"), "\"period\"");
        if (!(period > 0))
            throw FileError{"\"period\" must be the period of x in radians, a number above 0 (2 pi = 6.283185307179586)"};
        e.period = period;
    }
    if (j.contains("interpolation")) {
        const Json& s = j.at("interpolation");
        if (source != SourceKind::Points)
            throw FileError{"\"interpolation\" belongs to \"source\": \"points\" only"};
        if (!s.is_string())
            throw FileError{"\"interpolation\" must be a string, not " + typeName(s)};
        const std::string name = s.get<std::string>();
        e.interpolation = interpolationFromName(name);
        if (!e.interpolation)
            throw FileError{unknownName("unknown interpolation ", name, kInterpolationNames)};
    }

    const bool hasData = j.contains("data");
    const bool hasFile = j.contains("data_file");
    if ((hasData || hasFile) && source != SourceKind::Points)
        throw FileError{std::string(hasData ? "\"data\"" : "\"data_file\"") + " belongs to \"source\": \"points\" only"};
    if (hasData && hasFile)
        throw FileError{"give \"data\" or \"data_file\", not both"};
    if (hasData)
        e.list = inlineList(j.at("data"), std::min(origin.maxPoints, kMaxListPoints));
    if (hasFile) {
        const Json& f = j.at("data_file");
        if (!f.is_string() || f.get<std::string>().empty())
            throw FileError{"\"data_file\" must be the name of a point-list file"};
        e.dataFile = f.get<std::string>();
        std::string error;
        const std::filesystem::path path = std::filesystem::path(e.dataFile).is_absolute()
                                               ? std::filesystem::path(e.dataFile)
                                               : origin.folder / e.dataFile;
        e.list = readPointListFile(path, "\"data_file\" " + quotedWord(e.dataFile), error, origin.maxPoints);
        if (!e.list)
            throw FileError{error};
    }
    if (e.list && e.interpolation)
        e.list->interpolation = *e.interpolation;
    return e;
}

void writeList(JsonWriter& json, const PointList& list)
{
    json.beginArray();
    for (int i = 1; i <= list.ndata; ++i) {
        json.beginArray(true);
        json.value(list.xa[static_cast<std::size_t>(i)]);
        json.value(list.ya[static_cast<std::size_t>(i)]);
        json.endArray();
    }
    json.endArray();
}

} // namespace

std::string_view sourceName(SourceKind source) { return kSourceNames[static_cast<std::size_t>(source)]; }

std::optional<SourceKind> sourceFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kSourceNames.size(); ++i)
        if (kSourceNames[i] == name)
            return static_cast<SourceKind>(i);
    return std::nullopt;
}

std::span<const std::string_view> sourceNames() { return kSourceNames; }

SourceKind sourceOf(const Potential& potential)
{
    struct Visitor {
        SourceKind operator()(const Morse&) const { return SourceKind::Morse; }
        SourceKind operator()(const DoubleWell&) const { return SourceKind::DoubleWell; }
        SourceKind operator()(const CosSeries&) const { return SourceKind::Cos; }
        SourceKind operator()(const SquareWell&) const { return SourceKind::SquareWell; }
        SourceKind operator()(const PointCurve&) const { return SourceKind::Points; }
        SourceKind operator()(const Formula&) const { return SourceKind::Formula; }
    };
    return std::visit(Visitor{}, potential);
}

std::span<const std::string_view> paramNames(SourceKind source)
{
    switch (source) {
    case SourceKind::Morse:
        return kMorseParams;
    case SourceKind::DoubleWell:
        return kDoubleWellParams;
    case SourceKind::Cos:
        return kCosParams;
    case SourceKind::SquareWell:
        return kSquareWellParams;
    case SourceKind::Points:
    case SourceKind::Formula:
        break;
    }
    return {};
}

std::vector<std::string> formulaParamNames(std::string_view expr)
{
    auto names = formulaParameters(expr);
    if (auto* list = std::get_if<std::vector<std::string>>(&names))
        return std::move(*list);
    return {};
}

std::optional<ProblemEntries> parseProblemFile(std::string_view text, const ProblemFileOrigin& origin, std::string& error)
{
    try {
        return entriesFromJson(parseJson(text), origin);
    } catch (const FileError& e) {
        error = origin.label + ": " + e.text;
    } catch (const std::exception& e) {
        error = origin.label + ": cannot be read (" + e.what() + ")";
    }
    return std::nullopt;
}

std::optional<ProblemEntries> readProblemFile(const std::string& path, std::string& error, int maxPoints)
{
    // The name as messages show it: a line break in a file name must not split the line.
    const std::string shown = escapedControls(path);
    try {
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        if (ec && ec != std::errc::no_such_file_or_directory) {
            // A loop of links, a folder on the way that may not be entered, ...
            error = shown + ": cannot be read (" + ec.message() + ")";
            return std::nullopt;
        }
        if (ec || !std::filesystem::exists(status)) {
            error = shown + ": no such file";
            return std::nullopt;
        }
        if (!std::filesystem::is_regular_file(status)) {
            error = shown + ": not a regular file";
            return std::nullopt;
        }
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        if (!ec && size > kMaxProblemFileBytes) {
            error = shown + ": too large for a problem file (at most " + std::to_string(kMaxProblemFileBytes >> 20) + " MB)";
            return std::nullopt;
        }
        std::ifstream in(path, std::ios::in | std::ios::binary);
        if (!in.is_open()) {
            error = shown + ": cannot be read";
            return std::nullopt;
        }
        // Read in pieces up to one byte past the limit, which tells a file that grew since
        // its size was taken.
        std::string text;
        text.reserve(ec ? 0 : static_cast<std::size_t>(size));
        char piece[1 << 16];
        while (text.size() <= kMaxProblemFileBytes && in.read(piece, sizeof piece).gcount() > 0)
            text.append(piece, static_cast<std::size_t>(in.gcount()));
        if (in.bad()) {
            error = shown + ": cannot be read";
            return std::nullopt;
        }
        if (text.size() > kMaxProblemFileBytes) {
            error = shown + ": too large for a problem file (at most " + std::to_string(kMaxProblemFileBytes >> 20) + " MB)";
            return std::nullopt;
        }
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        return parseProblemFile(text, {shown, folder, maxPoints}, error);
    } catch (const std::exception& e) {
        error = shown + ": cannot be read (" + e.what() + ")";
        return std::nullopt;
    }
}

std::optional<PointList> readPointListFile(const std::filesystem::path& path, std::string_view givenLabel, std::string& error,
                                           int maxPoints)
{
    const std::string label = escapedControls(givenLabel);
    maxPoints = std::min(maxPoints, kMaxListPoints);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        error = std::string(label) + ": no such file";
        return std::nullopt;
    }
    std::optional<PointList> list = readPointFile(path.string(), maxPoints);
    if (!list)
        error = std::string(label) + ": not a point list (a whole count from 0 to " + std::to_string(maxPoints) +
                ", then that many pairs x (A), V (cm-1))";
    return list;
}

ProblemEntries withDefaults(const ProblemEntries& entries)
{
    ProblemEntries e = entries;
    const SourceKind source = e.source.value_or(SourceKind::Morse);
    e.source = source;
    const Morse startMorse;
    const std::array<double, 3> morseDefaults{startMorse.re, startMorse.beta, startMorse.de};
    const auto names = paramNames(source);
    for (std::size_t k = 0; k < names.size(); ++k) {
        const double fallback = source == SourceKind::Morse ? morseDefaults[k] : 0.0;
        e.params.try_emplace(std::string(names[k]), fallback);
    }

    const Problem start;
    if (source == SourceKind::Points && e.list) {
        // The window's read writes the list's span and size into the range fields as texts,
        // and the run reads them back from there.
        const ListFieldTexts texts = listFieldTexts(*e.list);
        if (!e.xmin && !texts.min.empty())
            e.xmin = leadingNumber(texts.min);
        if (!e.xmax && !texts.max.empty())
            e.xmax = leadingNumber(texts.max);
        if (!e.points)
            e.points = leadingNumber(texts.count);
    }
    e.points = e.points.value_or(start.grid.points);
    if (source == SourceKind::Cos || (source == SourceKind::Formula && e.period)) {
        // A cosine series without a range runs on one period of the angle, 0 to 2 pi (N-1)/N:
        // xmin 0, and xmax one period after xmin; a periodic formula on one of its own periods.
        e.xmin = e.xmin.value_or(0.0);
        if (!e.xmax)
            e.xmax = *e.xmin + onePeriodXmax(*e.points, e.period.value_or(0));
    }
    e.xmin = e.xmin.value_or(start.grid.xmin);
    e.xmax = e.xmax.value_or(start.grid.xmax);
    e.mass = e.mass.value_or(start.mass);
    return e;
}

Problem toProblem(const ProblemEntries& entries)
{
    const ProblemEntries e = withDefaults(entries);
    const auto param = [&](std::string_view name) { return e.params.find(name)->second; };
    Problem p;
    p.grid = Grid{*e.xmin, *e.xmax, *e.points};
    p.mass = *e.mass;
    p.solver = e.solver.value_or(SolverChoice::Auto);
    p.levels = e.levels.value_or(LevelRequest{});
    switch (*e.source) {
    case SourceKind::Morse:
        p.potential = Morse{param("Re"), param("beta"), param("De")};
        break;
    case SourceKind::DoubleWell: {
        DoubleWell dw;
        for (std::size_t k = 0; k < dw.c.size(); ++k)
            dw.c[k] = param(kDoubleWellParams[k]);
        p.potential = dw;
        break;
    }
    case SourceKind::Cos: {
        CosSeries c;
        for (std::size_t k = 0; k < c.v.size(); ++k)
            c.v[k] = param(kCosParams[k]);
        p.potential = c;
        break;
    }
    case SourceKind::SquareWell:
        p.potential = SquareWell{param("x1"), param("x2")};
        break;
    case SourceKind::Points:
        p.potential = e.list ? toCurve(*e.list) : PointCurve{};
        if (e.interpolation)
            std::get<PointCurve>(p.potential).interpolation = *e.interpolation;
        break;
    case SourceKind::Formula: {
        Formula f;
        f.expr = e.expr.value_or("");
        // The names in the order the formula uses them, then any other (in name order), which
        // the formula cannot reach but which keep their values while it does not parse.
        const std::vector<std::string> used = formulaParamNames(f.expr);
        for (const std::string& name : used)
            if (const auto it = e.params.find(name); it != e.params.end())
                f.params.emplace_back(name, it->second);
        for (const auto& [name, value] : e.params)
            if (std::find(used.begin(), used.end(), name) == used.end())
                f.params.emplace_back(name, value);
        f.period = e.period.value_or(0);
        p.potential = std::move(f);
        break;
    }
    }
    return p;
}

void writeProblem(JsonWriter& json, const ProblemEntries& e)
{
    json.beginObject();
    if (e.source) {
        json.key("source");
        json.value(sourceName(*e.source));
    }
    if (e.expr) {
        json.key("expr");
        json.value(*e.expr);
    }
    if (!e.params.empty()) {
        json.key("params");
        json.beginObject(true);
        // Row order for the source's own names (a formula's in the order it uses them); any
        // other name (entries merged by a caller) after them in name order.
        const std::vector<std::string> used = e.expr ? formulaParamNames(*e.expr) : std::vector<std::string>{};
        std::vector<std::string_view> names(used.begin(), used.end());
        if (names.empty())
            for (const std::string_view name : paramNames(e.source.value_or(SourceKind::Morse)))
                names.push_back(name);
        for (const std::string_view name : names) {
            if (const auto it = e.params.find(name); it != e.params.end()) {
                json.key(name);
                json.value(it->second);
            }
        }
        for (const auto& [name, value] : e.params) {
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                json.key(name);
                json.value(value);
            }
        }
        json.endObject();
    }
    const auto optionalNumber = [&](const char* key, const std::optional<double>& value) {
        if (value) {
            json.key(key);
            json.value(*value);
        }
    };
    optionalNumber("xmin", e.xmin);
    optionalNumber("xmax", e.xmax);
    optionalNumber("points", e.points);
    optionalNumber("mass", e.mass);
    if (e.solver) {
        json.key("solver");
        json.value(solverName(*e.solver));
    }
    if (e.levels) {
        json.key("levels");
        switch (e.levels->kind) {
        case LevelRequest::Kind::Listed: json.value("listed"); break;
        case LevelRequest::Kind::Bound: json.value("bound"); break;
        case LevelRequest::Kind::All: json.value("all"); break;
        case LevelRequest::Kind::Count: json.value(e.levels->count); break;
        }
    }
    optionalNumber("period", e.period);
    if (e.interpolation) {
        json.key("interpolation");
        json.value(interpolationName(*e.interpolation));
    }
    if (!e.dataFile.empty()) {
        json.key("data_file");
        json.value(e.dataFile);
    } else if (e.list) {
        json.key("data");
        writeList(json, *e.list);
    }
    json.endObject();
}

std::string problemFileText(const ProblemEntries& entries)
{
    std::ostringstream text;
    JsonWriter json(text);
    writeProblem(json, entries);
    json.finish();
    return text.str();
}

} // namespace quorin
