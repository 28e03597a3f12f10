/*
 * Builds the text of the results table and the eigenvector table in memory and returns it; writing
 * it to disk is left to the caller. Both tables put a heading line first, then the rows, then "# "
 * comment lines, and send their floating-point values through the same number writer so that they
 * read back exactly. The separator is passed in, and can be chosen from the file name beforehand.
 * The names and sentences for the normalisations sit here too, so that the file comments and a
 * name lookup use one wording.
 */
#include "text/result_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "engine/level_check.h"

namespace quorin {

namespace {

const char* hintName(LevelClass kind)
{
    switch (kind) {
    case LevelClass::Confined:
        return "confined";
    case LevelClass::TouchesEdge:
        return "touches-edge";
    case LevelClass::NotBound:
        return "not-bound";
    }
    // Reached only by a value outside the named classes; the status cell is then empty.
    return "";
}

// Each line of text as a comment line: "# " before it.
void appendComment(std::string& out, std::string_view text)
{
    // Empty text adds nothing, and a final newline adds no extra comment line: "a\nb\n" gives "#
    // a" and "# b". A blank line in the middle is kept as a bare "# ", so JSON over several lines
    // stays fully commented out.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        out += "# ";
        out += line;
        out += '\n';
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

} // namespace

char tableSeparator(std::string_view fileName)
{
    if (fileName.size() < 4)
        return ',';
    std::string tail(fileName.substr(fileName.size() - 4));
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a non-ASCII byte can be when char is signed.
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".tsv" ? '\t' : ',';
}

void appendNumber(std::string& out, double value)
{
    // The shortest round-trip text of a double takes at most 24 characters, so 32 are enough. Were
    // the conversion to fail, the range would be empty and nothing would be appended. The output
    // does not depend on the locale, so the decimal sign stays a point.
    std::array<char, 32> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), ec == std::errc() ? end : buffer.data());
}

std::string resultsFileText(const Result& r, int levels, const std::optional<FitColumns>& fit,
                            const ResultsFileHeader& header, char separator)
{
    const auto e = r.levels();
    // The shortest of the three arrays limits the rows, because the loop reads all three at the
    // same index. A negative request gives a table with no rows.
    levels = std::clamp(levels, 0, static_cast<int>(std::min({e.size(), r.xMean().size(), r.xRms().size()})));
    const LevelHints hints = classifyLevels(r, levels);

    std::string out;

    const char* headings[] = {"v", "E(v)", "E(v)-E(0)", "E(v)-E(v-1)", "<x>", "sqrt<x^2>"};
    for (const char* h : headings) {
        out += h;
        out += separator;
    }
    if (fit) {
        out += "Calc E(v)";
        out += separator;
        out += "Diff";
        out += separator;
    }
    out += "status\n";

    for (int v = 0; v < levels; ++v) {
        const auto i = static_cast<std::size_t>(v);
        out += std::to_string(v);
        out += separator;
        appendNumber(out, e[i]);
        out += separator;
        appendNumber(out, e[i] - e[0]);
        out += separator;
        // The lowest level has no level below it; its cell stays empty but its separator is still
        // written, which keeps the later columns in place.
        if (v > 0)
            appendNumber(out, e[i] - e[i - 1]);
        out += separator;
        appendNumber(out, r.xMean()[i]);
        out += separator;
        appendNumber(out, r.xRms()[i]);
        out += separator;
        if (fit) {
            if (i < fit->calc.size())
                appendNumber(out, fit->calc[i]);
            out += separator;
            // Uses the same unrounded E(v) as the second column, so a reader can recompute the
            // difference from the row itself.
            if (i < fit->calc.size())
                appendNumber(out, fit->calc[i] - e[i]);
            out += separator;
        }
        // Levels without a hint get an empty status instead of a read past the end of the hints.
        out += i < hints.levels.size() ? hintName(hints.levels[i].kind) : "";
        out += '\n';
    }
    // After the rows, so that the column names are the first line a reader sees.
    appendComment(out, header.program + " results, written " + header.date);
    appendComment(out, "problem, as a problem file holds it:");
    appendComment(out, header.problem);
    appendComment(out, "energies in cm-1; <x> and sqrt<x^2> in angstrom");
    if (fit)
        appendComment(out, "Diff = Calc E(v) - E(v)");
    if (r.shift() != 0) {
        std::string shift = "shift = ";
        appendNumber(shift, r.shift());
        appendComment(out, shift + " cm-1: the double well's lowest grid value, subtracted from it; E(v) + shift is the "
                               "level on the polynomial's own scale");
    }
    appendComment(out, "status: confined (the ends of the grid move it by far less than 0.05 cm-1); touches-edge "
                       "(close enough to an end that it may move it: the level check tells); not-bound (at or above "
                       "the potential at an end of the grid)");
    return out;
}

std::string eigenvectorFileText(const Result& r, int levels, char separator, VectorNormalization normalization,
                                const ResultsFileHeader* header)
{
    const int n = r.points();
    // A grid of n points has at most n eigenvectors, so n also bounds the columns.
    levels = std::clamp(levels, 0, n);
    std::string out;
    // About 24 characters per number at most.
    out.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(levels + 2) * 24 + 64);
    out += "x (A)";
    out += separator;
    out += "V (cm-1)";
    for (int v = 0; v < levels; ++v) {
        out += separator;
        out += "psi_";
        out += std::to_string(v);
    }
    out += '\n';
    // Rows run over grid points but vectors over levels, so the scaled vectors are all made first.
    // Scaling inside the row loop would repeat the work n times.
    std::vector<std::vector<double>> vectors;
    for (int v = 0; v < levels; ++v)
        vectors.push_back(normalizedVector(r, v, normalization));
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        appendNumber(out, r.x()[k]);
        out += separator;
        appendNumber(out, r.V()[k]);
        for (const std::vector<double>& psi : vectors) {
            out += separator;
            appendNumber(out, psi[k]);
        }
        out += '\n';
    }
    if (header) {
        appendComment(out, header->program + " eigenvectors, written " + header->date);
        appendComment(out, "problem, as a problem file holds it:");
        appendComment(out, header->problem);
        appendComment(out, "x in angstrom; V in cm-1; psi_v: the eigenvector of level v at each grid point");
        appendComment(out, normalizationSentence(normalization));
    }
    return out;
}

const char* normalizationName(VectorNormalization normalization)
{
    return normalization == VectorNormalization::Integral ? "integral" : "sum";
}

std::optional<VectorNormalization> normalizationFromName(std::string_view text)
{
    if (text == "sum")
        return VectorNormalization::Sum;
    if (text == "integral")
        return VectorNormalization::Integral;
    return std::nullopt;
}

std::string normalizationSentence(VectorNormalization normalization)
{
    if (normalization == VectorNormalization::Integral)
        return "normalisation: integral of psi^2 dx = 1 with x in angstrom (psi in angstrom^-1/2)";
    return "normalisation: sum over the grid points of psi^2 = 1";
}

} // namespace quorin
