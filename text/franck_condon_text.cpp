/*
 * Writes a Franck-Condon analysis as JSON, CSV or aligned text, words its refusals, and reads a
 * transition dipole table from a file. In the band tables the row is the upper level v' and the
 * column the lower level v'', and the writers keep that order. The readable table passes through
 * block() and aligned(), and its numbers through charsText(). Reading goes from readDipoleFile()
 * to dipoleTableFromColumns(), which report a failure by an empty result and a text in the
 * caller's error string.
 */
#include "text/franck_condon_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

#include "text/number_text.h"

namespace quorin {

namespace {

std::string stateName(bool upper) { return upper ? "upper" : "lower"; }

// A value that is not finite becomes an empty CSV cell, so the columns stay in place and no "nan"
// or "inf" is written.
std::string fieldText(double value) { return std::isfinite(value) ? roundTripText(value) : std::string(); }

// NaN gives empty text, which shows as a blank cell in the tables and lets shortText() notice it.
std::string charsText(double value, std::chars_format form, int precision)
{
    if (std::isnan(value))
        return std::string();
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // Fixed notation can need more than 64 characters (1e300 has 301 digits). to_chars() then
    // reports an error instead of writing past the end, and the result is empty text.
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, form, precision);
    return ec == std::errc() ? std::string(buffer.data(), end) : std::string();
}

// Writes one inner array for each v', holding its values in the order of v''.
void rowsOf(JsonWriter& json, const BandTable& t)
{
    json.beginArray();
    for (int vu = 0; vu < t.rows; ++vu) {
        json.beginArray(true);
        for (int vl = 0; vl < t.cols; ++vl)
            json.value(t(vu, vl));
        json.endArray();
    }
    json.endArray();
}

void listOf(JsonWriter& json, const std::vector<double>& values)
{
    json.beginArray(true);
    for (const double v : values)
        json.value(v);
    json.endArray();
}

/// Right-aligned columns two blanks apart, the first column (v') and the heading row included.
std::string aligned(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::size_t> width;
    for (const auto& row : rows) {
        // Rows may differ in length, so the list of widths grows to the longest row, and a new
        // column starts at width 0.
        width.resize(std::max(width.size(), row.size()), 0);
        for (std::size_t c = 0; c < row.size(); ++c)
            width[c] = std::max(width[c], row[c].size());
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                line += "  ";
            // The first pass made each width at least as large as its cells, so the unsigned
            // subtraction cannot wrap. In a column of width 5, "12" gets three blanks in front.
            line += std::string(width[c] - row[c].size(), ' ') + row[c];
        }
        // An empty last cell would leave trailing blanks. For a line of blanks alone the search
        // gives npos, and npos + 1 is 0, so the whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    return text;
}

// The cell argument turns one value into text, which lets each table choose its own notation. A
// heading row of v'' numbers is put on top and each row starts with its v', so aligned() sizes the
// labels together with the values.
template <typename Cell>
std::string block(const std::string& title, const BandTable& t, Cell cell)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> heading{"v'\\v''"};
    for (int vl = 0; vl < t.cols; ++vl)
        heading.push_back(std::to_string(vl));
    rows.push_back(std::move(heading));
    for (int vu = 0; vu < t.rows; ++vu) {
        std::vector<std::string> row{std::to_string(vu)};
        for (int vl = 0; vl < t.cols; ++vl)
            row.push_back(cell(t(vu, vl)));
        rows.push_back(std::move(row));
    }
    return title + "\n" + aligned(rows);
}

/// A number in a sentence: at most six significant digits.
std::string shortText(double value)
{
    // Six digits in general notation fit the buffer, so the text is empty only for NaN, which is
    // then left to numberText().
    const std::string text = charsText(value, std::chars_format::general, 6);
    return text.empty() ? numberText(value) : text;
}

/// A count of points: every digit up to 1e15, else six significant ones.
std::string countText(double value)
{
    // The limit keeps the conversion to long long in range, where a larger double could overflow
    // it. A fraction is cut off, not rounded.
    if (std::isfinite(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    return std::isfinite(value) ? shortText(value) : std::string("too many");
}

/// A positive number rounded up to three significant digits.
std::string roundedUp(double value)
{
    // The logarithm below needs a positive finite number; other values are shown without rounding
    // up.
    if (!(value > 0) || !std::isfinite(value))
        return shortText(value);
    // For 1234.5 the logarithm's floor is 3 and the scale is 10^(3 - 2) = 10. The quotient 123.45
    // is raised to 124, and the result is 1240.
    const double scale = std::pow(10.0, std::floor(std::log10(value)) - 2);
    // The factor just below 1 absorbs rounding noise in the quotient. Without it, a number that
    // already has three digits could come out a hair above a whole number and be raised by one
    // step.
    return shortText(std::ceil(value / scale * (1 - 1e-12)) * scale);
}

} // namespace

std::string franckCondonErrorText(const FranckCondonError& e)
{
    using Kind = FranckCondonError::Kind;
    const std::string state = stateName(e.upperState);
    // The meaning of e.lower and e.upper depends on the kind. For Range they hold the ends of the
    // two grids, but for Te, Temperature and Fwhm lower[0] is the refused entry, and for
    // SpectrumSize upper holds the span of the bands. A change to what the engine stores must be
    // matched in the case concerned.
    switch (e.kind) {
    case Kind::BadCurve:
        return "The " + state + " state has no levels, or its eigenvectors do not match its grid and levels.";
    case Kind::PointCount:
        return "The two curves must be solved on the same grid: the lower state has " + numberText(e.lower[0])
               + " points, the upper state " + numberText(e.upper[0]) + ".";
    case Kind::Range:
        return "The two curves must be solved on the same grid: x runs from " + numberText(e.lower[0]) + " to "
               + numberText(e.lower[1]) + " A for the lower state and from " + numberText(e.upper[0]) + " to "
               + numberText(e.upper[1]) + " A for the upper state.";
    case Kind::Mass:
        return "The two curves must have the same mass: " + numberText(e.lower[0]) + " amu for the lower state, "
               + numberText(e.upper[0]) + " amu for the upper state.";
    // Here lower[0] is the level asked for, upper[0] the number of levels, and a nonzero upper[1]
    // says that they are bound levels. Levels count from 0, so with 12 of them the highest allowed
    // is 11.
    case Kind::LevelCount: {
        const std::string v = e.upperState ? "v'" : "v''";
        return "The highest " + state + " level must be from " + v + " = 0 to " + numberText(e.upper[0] - 1) + " (the "
               + state + " state has " + numberText(e.upper[0]) + (e.upper[1] != 0 ? " bound levels" : " levels")
               + "), not " + numberText(e.lower[0]) + ".";
    }
    case Kind::Te:
        return "Te must be a number of cm-1, not " + numberText(e.lower[0]) + ".";
    case Kind::Temperature:
        return "The temperature must be a number of K, 0 or above, not " + numberText(e.lower[0]) + ".";
    case Kind::Fwhm:
        return "The line width (FWHM) must be a number of cm-1, 0 or above, not " + numberText(e.lower[0]) + ".";
    case Kind::DipoleFunction:
        return "The transition dipole function needs at least one coefficient, or a table of at least two points "
               "with x increasing, every number finite.";
    case Kind::DipoleNotFinite:
        return "The transition dipole function is not a finite number at x = " + numberText(e.lower[0]) + " A.";
    case Kind::NotFinite:
        return "A band's wavenumber, transition moment or intensity is beyond the double range: check Te and the "
               "transition dipole function.";
    case Kind::FwhmTooWide:
        return "The line width (FWHM) must be at most " + shortText(kMaxFwhm) + " cm-1, not " + shortText(e.lower[0])
               + ".";
    // With p points per width, a span S and a width F, the grid takes p * S / F + 40 * p + 1
    // points. Setting this equal to kMaxSpectrumPoints and solving for F gives the formula below.
    case Kind::SpectrumSize: {
        // The narrowest width that fits: kMinPointsPerFwhm points per width across the bands
        // and the widest reach beyond them (20 widths on each side).
        const double widest = kMinPointsPerFwhm * (e.upper[1] - e.upper[0]) / (kMaxSpectrumPoints - 1 - 40.0 * kMinPointsPerFwhm);
        // The suggested width is rounded up because a smaller one would again need more points
        // than the limit. The refused width and the span are shown with six digits at most.
        return "The spectrum with lines of FWHM " + shortText(e.lower[0]) + " cm-1 across the bands from "
               + shortText(e.upper[0]) + " to " + shortText(e.upper[1]) + " cm-1 would need "
               + countText(e.lower[1]) + " points (" + std::to_string(kMinPointsPerFwhm)
               + " per FWHM), more than the " + countText(kMaxSpectrumPoints)
               + " computed: give a FWHM of at least " + roundedUp(widest) + " cm-1, or fewer levels.";
    }
    case Kind::ProfileNotFinite:
        return "The spectrum with lines of FWHM " + shortText(e.lower[0])
               + " cm-1 is beyond the double range: give a wider FWHM.";
    case Kind::Cancelled:
        return "The Franck-Condon analysis was cancelled.";
    }
    // Reached only by a kind that has no case above.
    return "The Franck-Condon analysis was refused.";
}

// Writes keys and values without opening an object, so the caller must have one open. That lets
// the same members stand in a larger document or, through franckCondonJson(), on their own.
void writeFranckCondon(JsonWriter& json, const FranckCondon& fc)
{
    json.key("fcf");
    rowsOf(json, fc.fcf);
    json.key("overlap");
    rowsOf(json, fc.overlap);
    json.key("r_centroid");
    rowsOf(json, fc.rCentroid);
    json.key("wavenumber");
    rowsOf(json, fc.wavenumber);
    json.key("einstein_A");
    rowsOf(json, fc.einsteinA);
    json.key("lifetime");
    listOf(json, fc.lifetime);
    json.key("spectrum");
    json.beginObject();
    json.key("wavenumber");
    listOf(json, fc.spectrum.wavenumber);
    json.key("intensity");
    listOf(json, fc.spectrum.intensity);
    json.endObject();
    json.key("Te");
    json.value(fc.Te);
    json.key("transition_moment");
    rowsOf(json, fc.moment);
    json.key("stick_intensity");
    rowsOf(json, fc.stickIntensity);
    json.key("populations");
    listOf(json, fc.populations);
    json.key("unbound_left_out");
    json.beginObject(true);
    json.key("lower");
    json.value(fc.unboundLeftOutLower);
    json.key("upper");
    json.value(fc.unboundLeftOutUpper);
    json.endObject();
    json.key("area_check");
    // The ratio divides by the stick sum. When that is zero or NaN the test fails, and the key is
    // kept with a null value, so readers still find it.
    if (fc.stickSum > 0) {
        json.beginObject(true);
        json.key("spectrum_area");
        json.value(fc.spectrumArea);
        json.key("stick_sum");
        json.value(fc.stickSum);
        json.key("ratio");
        json.value(fc.spectrumArea / fc.stickSum);
        json.endObject();
    } else {
        json.null();
    }
}

// Supplies the enclosing object that writeFranckCondon() expects, and takes the text only after
// the writer has finished.
std::string franckCondonJson(const FranckCondon& fc)
{
    std::ostringstream out;
    JsonWriter json(out);
    json.beginObject();
    writeFranckCondon(json, fc);
    json.endObject();
    json.finish();
    return out.str();
}

// Writes one line for each band, v' in the outer loop and v'' in the inner one. The other tables
// are indexed by the size of fcf, so they must be at least as large, and lifetime needs an entry
// for each v'.
std::string franckCondonCsv(const FranckCondon& fc)
{
    std::string text = "v_upper,v_lower,wavenumber_cm-1,overlap,fcf,r_centroid_A,transition_moment_D,einstein_A_s-1,"
                       "lifetime_upper_s,stick_intensity\n";
    for (int vu = 0; vu < fc.fcf.rows; ++vu)
        for (int vl = 0; vl < fc.fcf.cols; ++vl) {
            text += std::to_string(vu) + "," + std::to_string(vl);
            // The order of this list must match the heading above, since nothing else ties a value
            // to its column. The lifetime belongs to the upper level and is repeated on each line
            // of that v'.
            for (const double value : {fc.wavenumber(vu, vl), fc.overlap(vu, vl), fc.fcf(vu, vl), fc.rCentroid(vu, vl),
                                       fc.moment(vu, vl), fc.einsteinA(vu, vl),
                                       fc.lifetime[static_cast<std::size_t>(vu)], fc.stickIntensity(vu, vl)})
                text += "," + fieldText(value);
            text += "\n";
        }
    return text;
}

// The loop runs over the wavenumbers, so intensity must have at least as many entries.
std::string spectrumCsv(const Spectrum& s)
{
    std::string text = "wavenumber_cm-1,intensity\n";
    for (std::size_t i = 0; i < s.wavenumber.size(); ++i)
        text += fieldText(s.wavenumber[i]) + "," + fieldText(s.intensity[i]) + "\n";
    return text;
}

std::string franckCondonTable(const FranckCondon& fc)
{
    // Both helpers return a formatter that holds its own copy of the digit count, so it stays
    // valid after the helper has returned. General notation suits values that span many powers of
    // ten, and fixed notation keeps the decimal points of a column in line.
    const auto general = [](int digits) {
        return [digits](double v) { return charsText(v, std::chars_format::general, digits); };
    };
    const auto fixed = [](int places) {
        return [places](double v) { return charsText(v, std::chars_format::fixed, places); };
    };
    std::string text = "Te = " + charsText(fc.Te, std::chars_format::fixed, 2) + " cm-1\n\n";
    text += block("Franck-Condon factors |<v'|v''>|^2 (rows v', columns v'')", fc.fcf, general(6)) + "\n";
    text += block("Band wavenumbers (cm-1)", fc.wavenumber, fixed(2)) + "\n";
    text += block("r-centroids (A)", fc.rCentroid, fixed(4)) + "\n";
    text += block("Einstein A coefficients (s-1)", fc.einsteinA, general(4)) + "\n";
    // Lifetimes belong to upper levels alone, so they form a list of two columns built here
    // instead of going through block().
    std::vector<std::vector<std::string>> rows{{"v'", "lifetime (s)"}};
    for (std::size_t vu = 0; vu < fc.lifetime.size(); ++vu)
        rows.push_back({std::to_string(vu), charsText(fc.lifetime[vu], std::chars_format::general, 6)});
    text += "Radiative lifetimes of the upper levels\n" + aligned(rows);
    return text;
}

// Gives empty text when nothing was left out, so a caller can test the result before printing it.
std::string unboundLeftOutText(const FranckCondon& fc)
{
    const auto levels = [](int n, const char* state) {
        return std::to_string(n) + " " + state + (n == 1 ? " level" : " levels");
    };
    const int l = fc.unboundLeftOutLower, u = fc.unboundLeftOutUpper;
    if (l <= 0 && u <= 0)
        return std::string();
    std::string which;
    // With both states concerned the noun is written once and follows the upper count: 2 and 1
    // give "2 lower and 1 upper level".
    if (l > 0 && u > 0)
        which = std::to_string(l) + " lower and " + levels(u, "upper");
    else
        which = l > 0 ? levels(l, "lower") : levels(u, "upper");
    return "Left out as not bound on this grid: " + which + ".";
}

std::string_view dipoleUnitName(DipoleUnit unit)
{
    return unit == DipoleUnit::AtomicUnits ? "au" : "debye";
}

// The inverse of dipoleUnitName(): the two must use the same spellings. The comparison is exact,
// so "Debye" with a capital gives no unit.
std::optional<DipoleUnit> dipoleUnitFromName(std::string_view name)
{
    if (name == "debye")
        return DipoleUnit::Debye;
    if (name == "au")
        return DipoleUnit::AtomicUnits;
    return std::nullopt;
}

// Converts x to angstrom, sorts the points by x and refuses a repeated x, so a returned table is
// strictly increasing whatever the order of its rows. Each row must have at least two columns, x
// first and mu second. On failure the error names the lines at fault but not the file, which
// readDipoleFile() adds.
std::optional<DipoleTable> dipoleTableFromColumns(const ColumnTable& table, LengthUnit xUnit, std::string& error)
{
    if (table.rows.size() < 2) {
        error = "The transition dipole table needs at least two points (x, mu); it has "
                + std::to_string(table.rows.size()) + ".";
        return std::nullopt;
    }
    struct Point {
        double x, mu;
        int line;
    };
    std::vector<Point> points;
    for (std::size_t k = 0; k < table.rows.size(); ++k) {
        // Uses the line number recorded with the row. If there is none, the row's position counted
        // from 1 stands in for it.
        const int line = k < table.lines.size() ? table.lines[k] : static_cast<int>(k) + 1;
        const double x = toAngstrom(table.rows[k][0], xUnit);
        // Checked after the conversion, which could itself overflow. It must also come before the
        // sort, because a NaN would break the ordering that the comparison has to provide.
        if (!std::isfinite(x)) {
            error = "line " + std::to_string(line) + ": x = " + numberText(table.rows[k][0]) + " "
                    + std::string(unitName(xUnit)) + " is out of range in angstrom.";
            return std::nullopt;
        }
        points.push_back({x, table.rows[k][1], line});
    }
    // The line number travels with each point, so messages can still name the place in the file
    // after the order has changed.
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    DipoleTable out;
    for (std::size_t k = 0; k < points.size(); ++k) {
        // Sorting has made equal values neighbours, so comparing each point with the one before it
        // finds a repeat. The comparison is exact and uses the converted values.
        if (k > 0 && points[k].x == points[k - 1].x) {
            // The lower line number is named first, whichever of the two points came first in the
            // sort.
            const int first = std::min(points[k].line, points[k - 1].line);
            const int second = std::max(points[k].line, points[k - 1].line);
            error = "lines " + std::to_string(first) + " and " + std::to_string(second) + ": x = "
                    + numberText(points[k].x) + " A is given twice in the transition dipole table.";
            return std::nullopt;
        }
        out.x.push_back(points[k].x);
        out.mu.push_back(points[k].mu);
    }
    return out;
}

std::optional<DipoleTable> readDipoleFile(const std::string& path, std::string& error)
{
    // An error from reading the file is passed on as it stands; the path is put in front only of
    // errors from the table check below.
    const std::optional<ColumnTable> table = readColumnFile(path, error, kMaxListPoints);
    if (!table)
        return std::nullopt;
    // The unit of x: the one the last header line names ("R/bohr  mu/au"), else the one the
    // last comment before the points names ("# x in bohr"), else angstrom.
    std::optional<LengthUnit> named = guessUnits(table->lastHeader).x;
    // Goes through the comments from last to first and stops as soon as one names a unit. With a
    // unit already found in the header the loop does not run, so the header wins over a comment
    // that disagrees.
    for (auto c = table->comments.rbegin(); !named && c != table->comments.rend(); ++c)
        named = guessUnits(*c).x;
    // The unit has to be settled before the table is built, because the range check, the sort and
    // the test for repeats work on converted values.
    const LengthUnit xUnit = named.value_or(LengthUnit::Angstrom);
    std::optional<DipoleTable> dipole = dipoleTableFromColumns(*table, xUnit, error);
    if (!dipole)
        error = path + ": " + error;
    return dipole;
}

} // namespace quorin
