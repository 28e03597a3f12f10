/*
 * Turns observation tables into Observation records for the potential fit, and words the labels
 * and failure messages that go with them. A file is read whole, up to a size limit, and handed as
 * one text to the line parser, which cuts each line into fields, checks them and appends a record.
 * The first datum fixes the column count for the rest. Failure comes back as an empty optional
 * plus an error sentence, and the first bad line ends the read, so no partial list is returned.
 */
#include "text/observations_reader.h"

#include <cmath>
#include <fstream>

#include "text/number_text.h"

namespace quorin {

namespace {

// Runs of separators collapse, so "3,,10" gives two fields, not three with an empty one. Counting
// '\r' as a separator drops the CR of a CR LF line end.
std::vector<std::string> fields(std::string_view line)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

// Only the first field decides between header and datum; bad later fields are reported by column
// instead.
bool startsWithNumber(const std::vector<std::string>& f)
{
    return !f.empty() && strictNumber(f.front()).has_value();
}

} // namespace

std::optional<std::vector<Observation>> parseObservations(std::string_view text, std::string& error)
{
    std::vector<Observation> data;
    int columns = 0;
    int lineNumber = 0;
    std::size_t at = 0;
    // Left in place, the mark would stick to the first field, and a first datum would be passed
    // over as a header.
    if (text.starts_with("\xEF\xBB\xBF"))
        at = 3;
    // A text ending in '\n' gives one more, empty line at text.size(), which the blank test skips;
    // at then passes the size and the loop ends.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Counted before anything is skipped, so blank, comment and header lines keep the reported
        // number equal to the line in the file.
        ++lineNumber;
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        const std::vector<std::string> f = fields(line);
        if (!startsWithNumber(f)) {
            // Data is appended only after every check, and a failed check returns, so an empty
            // list means that no datum has been seen yet.
            if (data.empty())
                continue; // a header line
            error = "line " + std::to_string(lineNumber) + ": '" + f.front() + "' is not a number";
            return std::nullopt;
        }
        if (f.size() != 4 && f.size() != 6) {
            error = "line " + std::to_string(lineNumber) + ": " + std::to_string(f.size()) +
                    " columns; a level takes 4 (v J E uncertainty), a line 6 (v' J' v'' J'' wavenumber uncertainty)";
            return std::nullopt;
        }
        // 0 means not yet fixed; the first datum sets it to 4 or 6.
        if (columns == 0)
            columns = static_cast<int>(f.size());
        if (static_cast<int>(f.size()) != columns) {
            error = "line " + std::to_string(lineNumber) + ": " + std::to_string(f.size()) + " columns where the lines "
                    "before have " + std::to_string(columns) + "; a file holds levels or lines, not both";
            return std::nullopt;
        }
        std::vector<double> n;
        for (std::size_t i = 0; i < f.size(); ++i) {
            const std::optional<double> d = strictNumber(f[i]);
            if (!d) {
                error = "line " + std::to_string(lineNumber) + ", column " + std::to_string(i + 1) + ": '" + f[i] +
                        "' is not a number";
                return std::nullopt;
            }
            n.push_back(*d);
        }
        // The last two columns are value and uncertainty; the ones before them are v and J pairs.
        const std::size_t quantumNumbers = f.size() == 4 ? 2 : 4;
        static const char* const kNames4[] = {"v", "J"};
        static const char* const kNames6[] = {"v'", "J'", "v''", "J''"};
        for (std::size_t i = 0; i < quantumNumbers; ++i)
            if (n[i] < 0 || n[i] != std::floor(n[i]) || n[i] > 1e6) {
                error = "line " + std::to_string(lineNumber) + ": " + (f.size() == 4 ? kNames4[i] : kNames6[i]) +
                        " = " + f[i] + " must be a whole number of 0 or more";
                return std::nullopt;
            }
        const double uncertainty = n.back();
        // Written as a negation so that NaN is refused along with 0 and negative numbers.
        if (!(uncertainty > 0)) {
            error = "line " + std::to_string(lineNumber) + ": the uncertainty " + f.back() + " must be above 0";
            return std::nullopt;
        }
        Observation o;
        o.upper = {static_cast<int>(n[0]), static_cast<int>(n[1])};
        // lower stays empty for a level, which is how observationLabel tells the two apart. "3 10
        // 1 9 2500.5 0.01" gives upper v=3 J=10, lower v=1 J=9, value 2500.5 and uncertainty 0.01.
        if (f.size() == 6)
            o.lower = LevelLabel{static_cast<int>(n[2]), static_cast<int>(n[3])};
        o.value = n[f.size() - 2];
        o.uncertainty = uncertainty;
        o.line = lineNumber;
        data.push_back(o);
    }
    // Reached by an empty text or one of headers and comments alone, so a returned list holds at
    // least one datum.
    if (data.empty()) {
        error = "no data: give one level per line (v J E uncertainty) or one line per line (v' J' v'' J'' "
                "wavenumber uncertainty)";
        return std::nullopt;
    }
    return data;
}

std::optional<std::vector<Observation>> readObservationsFile(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    // The last, short read fails but still delivers bytes, so gcount() keeps them from being lost;
    // the read after it delivers 0 and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Checked after each piece, so memory use passes the limit by at most one buffer. A file
        // of exactly the limit is accepted.
        if (text.size() > kMaxObservationsBytes) {
            error = path + ": larger than 16 MB";
            return std::nullopt;
        }
    }
    auto data = parseObservations(text, error);
    if (!data)
        error = path + ": " + error;
    return data;
}

std::string observationLabel(const Observation& o)
{
    if (!o.lower)
        return "v=" + std::to_string(o.upper.v) + " J=" + std::to_string(o.upper.J);
    return "v'=" + std::to_string(o.upper.v) + " J'=" + std::to_string(o.upper.J) + " - v''=" +
           std::to_string(o.lower->v) + " J''=" + std::to_string(o.lower->J);
}

std::string potentialFitErrorText(const PotentialFitError& e)
{
    using Kind = PotentialFitError::Kind;
    // Without a positive line number the position in the data is named, counted from 1: index 0
    // reads "datum 1".
    const std::string at = e.line > 0 ? "line " + std::to_string(e.line) : "datum " + std::to_string(e.index + 1);
    switch (e.kind) {
    case Kind::NotFittable:
        return "the potential to fit must be a formula or Morse";
    case Kind::NoData:
        return "no data to fit";
    case Kind::NoFree:
        return "no free parameter: name those to fit (--free)";
    case Kind::UnknownFree:
        return "free parameter '" + e.name + "' is not a parameter of the potential";
    case Kind::TooFewData:
        return "fewer data than free parameters";
    case Kind::Uncertainty:
        return at + ": the uncertainty must be a finite number above 0";
    case Kind::NotBound:
        return at + ": the level v=" + std::to_string(e.level.v) + " J=" + std::to_string(e.level.J) +
               " is not bound by the starting potential on this grid (it lies at or above the potential at an end "
               "of the grid); widen the grid or check the assignment";
    case Kind::Run:
        return "the solve at J=" + std::to_string(e.level.J) + " failed: " + std::string(errorName(e.run));
    case Kind::NotFinite:
        return at + ": the model value or its derivative is not a finite number at the starting parameters";
    case Kind::Singular:
        return "the data do not determine the free parameters: the levels barely depend on '" + e.name +
               "' or on a combination with another; fix one of them";
    case Kind::Cancelled:
        return "the fit was cancelled";
    }
    // Reached only by a kind that no case above handles.
    return "the fit failed";
}

} // namespace quorin
