/*
 * Reads a reduced mass from text and writes the texts of the rotational constants. massFromText
 * tries a plain number first, then two isotope names around a comma, and takes the wording of a
 * failed lookup from isotopeProblemText. For the output, rotationRowTexts and rotationFitTexts
 * format the cells and the fit, and rotationTableText joins their results into one tab-separated
 * text, so the numbers are formatted in one place.
 */
#include "text/diatomic_text.h"

#include <charconv>
#include <cmath>

#include "text/number_text.h"

namespace quorin {

namespace {

std::string nearestList(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

// asked is quoted as the user wrote it, while found supplies the element and the nearest names.
// The empty text stands for no problem.
std::string isotopeProblemText(std::string_view asked, const IsotopeLookup& found)
{
    const std::string quoted = "\"" + std::string(asked) + "\"";
    switch (found.problem) {
    case IsotopeProblem::None:
        return {};
    case IsotopeProblem::Empty:
        return "an atom is missing: give an element symbol with a mass number, such as Cl-35";
    case IsotopeProblem::Malformed:
        return "not an isotope: " + quoted + " (write an element symbol, a hyphen and a mass number, such as Cl-35, or D, T)";
    case IsotopeProblem::UnknownElement:
        // The "in ..." part is dropped when the element is all that was asked, so "Xx" is not
        // named twice.
        return "unknown element \"" + found.element + "\"" + (found.element == asked ? std::string() : " in " + quoted) +
               " (nearest: " + nearestList(found.nearest) + ")";
    case IsotopeProblem::UnknownMass:
        return found.element + " has no isotope " + quoted + " in the table (nearest: " + nearestList(found.nearest) + ")";
    }
    return {};
}

// Exactly one of mass and error is set on return. first and second stay null for a plain number;
// otherwise they are the lookup's own pointers, which the caller must not delete.
MassText massFromText(std::string_view text)
{
    MassText out;
    if (const std::optional<double> number = strictNumber(text)) {
        out.mass = *number;
        return out;
    }
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
        // Without a comma the text can at best be one atom. A valid one is used in the hint, so
        // "H-1" is answered with "H-1,Cl-35".
        const std::string_view one = trim(text);
        const IsotopeLookup found = lookupIsotope(one);
        if (found.isotope)
            out.error = "a reduced mass needs two atoms: write them with a comma between, such as " +
                        isotopeName(*found.isotope) + ",Cl-35, or give the mass in amu";
        else if (one.empty())
            out.error = "the mass is empty: give a number (amu) or two atoms such as H-1,Cl-35";
        else
            out.error = "not a number (amu) nor two atoms such as H-1,Cl-35: \"" + std::string(one) + "\"";
        return out;
    }
    // A second comma is refused before any lookup; otherwise the text after the first comma would
    // be reported as a malformed isotope.
    if (text.find(',', comma + 1) != std::string_view::npos) {
        out.error = "a reduced mass takes two atoms, not more: \"" + std::string(trim(text)) + "\"";
        return out;
    }
    const std::string_view a = trim(text.substr(0, comma)), b = trim(text.substr(comma + 1));
    // Both names are looked up, but the first atom's problem is reported first when both are
    // wrong.
    const IsotopeLookup first = lookupIsotope(a), second = lookupIsotope(b);
    if (!first.isotope) {
        out.error = isotopeProblemText(a, first);
        return out;
    }
    if (!second.isotope) {
        out.error = isotopeProblemText(b, second);
        return out;
    }
    out.first = first.isotope;
    out.second = second.isotope;
    out.mass = reducedMass(first.isotope->mass, second.isotope->mass);
    return out;
}

std::string exactNumberText(double value)
{
    char buf[64];
    // Without a format or precision, to_chars gives the shortest text that reads back to the same
    // double, at most 24 characters, so the buffer cannot overflow.
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    std::string s(buf, end);
    for (char& c : s)
        if (c == 'e')
            c = 'E';
    return s;
}

std::string scientificText(double value)
{
    if (!std::isfinite(value))
        return numberText(value);
    char buf[64];
    // The precision counts digits after the point, so 6 gives the 7 significant ones. The output
    // does not depend on the locale.
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 6).ptr;
    std::string s(buf, end);
    for (char& c : s)
        if (c == 'e')
            c = 'E';
    return s;
}

std::vector<RotationRowTexts> rotationRowTexts(const RotationalConstants& c)
{
    std::vector<RotationRowTexts> rows;
    rows.reserve(c.levels.size());
    // The index in levels is taken as the level number v, so the levels must be stored from v = 0
    // up without gaps.
    for (std::size_t v = 0; v < c.levels.size(); ++v) {
        const RotationalLevel& l = c.levels[v];
        // The values fill RotationRowTexts by position, so they must follow the order of its
        // fields.
        rows.push_back({numberText(static_cast<double>(v)), format(l.energy, "0.0"), format(l.B, "0.0000000"),
                        format(l.BMHz, "0.000"), l.D ? scientificText(*l.D) : std::string("-")});
    }
    return rows;
}

RotationFitTexts rotationFitTexts(const RotationalConstants& c)
{
    RotationFitTexts t;
    // Without a fit only basis is filled, with the reason, and the numbers stay empty.
    if (!c.fit) {
        t.basis = "No fit: fewer than two confined levels from v = 0 (widen the range so that the lowest levels lie well inside it).";
        return t;
    }
    t.be = format(c.fit->Be, "0.0000000");
    t.alpha = format(c.fit->alphaE, "0.0000000");
    if (c.fit->gammaE)
        t.gamma = scientificText(*c.fit->gammaE);
    const std::string range = numberText(c.fit->range.first) + ".." + numberText(c.fit->range.last);
    t.basis = c.fit->chosen ? "Fitted to v = " + range + ", as chosen."
                            : "Fitted to v = " + range + ": the lowest levels that one line B_v = Be - alpha_e (v + 1/2) "
                              "describes (each within 1 % of alpha_e of it).";
    return t;
}

std::string rotationTableText(const RotationalConstants& c)
{
    std::string out;
    // Each cell, the last included, is followed by a tab, in the headings as in the rows, so the
    // columns line up. The order of kRotationColumns must match that of the cells below.
    for (const char* heading : kRotationColumns)
        out += std::string(heading) + "\t";
    out += "\r\n";
    for (const RotationRowTexts& r : rotationRowTexts(c))
        out += r.v + "\t" + r.energy + "\t" + r.B + "\t" + r.BMHz + "\t" + r.D + "\t\r\n";
    const RotationFitTexts fit = rotationFitTexts(c);
    out += "\r\n";
    if (c.fit) {
        out += "Be\t" + fit.be + "\tcm-1\t\r\n";
        out += "alpha_e\t" + fit.alpha + "\tcm-1\t\r\n";
        // An empty gamma means that the fit had no such term, so its line is left out; the basis
        // sentence follows in either case.
        if (!fit.gamma.empty())
            out += "gamma_e\t" + fit.gamma + "\tcm-1\t\r\n";
    }
    out += fit.basis + "\r\n";
    return out;
}

std::string rotationRefusalText(RotationRefusal refusal)
{
    switch (refusal) {
    case RotationRefusal::Angle:
        return "Rotational constants need x to be an internuclear distance; the cosine series takes x as an angle.";
    case RotationRefusal::NonPositiveX:
        return "Rotational constants need the whole grid at x above 0: B(x) = hbar^2/(2 mu x^2) is infinite at x = 0, "
               "and this run's grid reaches x <= 0.";
    case RotationRefusal::FitRange:
        return "The fit takes a range of two or more of the levels shown, from v = 0 up.";
    }
    return {};
}

} // namespace quorin
