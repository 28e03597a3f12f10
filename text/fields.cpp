/*
 * Turns the texts of the window's fields into an engine problem and words two refusals about
 * formula parameters. The names from formulaParamNames() are matched to the parameter rows by
 * position, and both checks use that same list, so their messages agree with the rows
 * problemFromFields() reads. That function itself refuses nothing, so the checks are separate
 * calls on the same texts.
 */
#include "text/fields.h"

#include <cctype>

#include "engine/units.h"
#include "text/formula_text.h"
#include "text/number_text.h"
#include "text/problem_file.h"

namespace quorin {

Problem problemFromFields(const FieldTexts& f, Source source, const PointList& points)
{
    // Rows are numbered from 1 as in the window and the array from 0, so param(1) reads params[0].
    // The number must stay within 1 to 7.
    auto param = [&](int k) { return leadingNumber(f.params[static_cast<std::size_t>(k - 1)]); };
    Problem p;
    p.grid = Grid{leadingNumber(f.xmin), leadingNumber(f.xmax), leadingNumber(f.points)};
    p.mass = leadingNumber(f.mass);
    switch (source) {
    case Source::Morse:
        p.potential = Morse{param(1), param(2), param(3)};
        break;
    case Source::DoubleWell:
        p.potential = DoubleWell{{param(1), param(2), param(3), param(4), param(5), param(6)}};
        break;
    case Source::ReadFile:
    case Source::ReadClipboard:
        p.potential = toCurve(points);
        break;
    case Source::Cos:
        p.potential = CosSeries{{param(1), param(2), param(3), param(4), param(5), param(6), param(7)}};
        break;
    case Source::SquareWell:
        p.potential = SquareWell{param(1), param(2)};
        break;
    case Source::Formula: {
        Formula formula{f.formula, {}};
        const std::vector<std::string> names = formulaParamNames(f.formula);
        // In De*(1-exp(-a*(x-re)))^2, De takes row 1, a row 2 and re row 3. Names past the last
        // row are left without a value here; tooManyFormulaParameters() is the check that reports
        // them.
        for (std::size_t k = 0; k < names.size() && k < static_cast<std::size_t>(kWindowParamRows); ++k)
            formula.params.emplace_back(names[k], param(static_cast<int>(k) + 1));
        // A torsion: one turn of the angle, 2 pi as the window's Force 2 pi range takes it.
        if (f.periodic)
            formula.period = kTwoPi;
        p.potential = std::move(formula);
        break;
    }
    }
    return p;
}

namespace {

// The cast is needed because isalnum() is undefined for negative values, which the bytes of a
// UTF-8 character can be where char is signed.
bool nameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Byte offset of the first use of name as a whole name in expr.
std::size_t firstUse(const std::string& expr, const std::string& name)
{
    // A match inside a longer name does not count: for "re" in "pre+re", the match at 1 is passed
    // over because "p" precedes it, and 4 is returned.
    for (std::size_t at = expr.find(name); at != std::string::npos; at = expr.find(name, at + 1)) {
        const bool startsName = at == 0 || !nameCharacter(expr[at - 1]);
        const bool endsName = at + name.size() >= expr.size() || !nameCharacter(expr[at + name.size()]);
        if (startsName && endsName)
            return at;
    }
    return 0;
}

} // namespace

std::optional<std::string> formulaNameWithoutValue(const FieldTexts& fields)
{
    const std::vector<std::string> names = formulaParamNames(fields.formula);
    for (std::size_t k = 0; k < names.size() && k < static_cast<std::size_t>(kWindowParamRows); ++k) {
        const std::string& row = fields.params[k];
        // A row of blanks and tabs counts as empty. Other text counts as a value even when it is
        // no number, since leadingNumber() still reads it.
        if (row.find_first_not_of(" \t") != std::string::npos)
            continue;
        FormulaError e;
        e.kind = FormulaError::Kind::UnknownName;
        e.token = names[k];
        e.position = firstUse(fields.formula, names[k]);
        // The sentence without a suggestion: the name is right, its value is missing.
        std::string text = formulaErrorSentence(e, Formula{fields.formula, {}}) + ": its row is empty.";
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        return text;
    }
    return std::nullopt;
}

std::optional<std::string> tooManyFormulaParameters(const std::string& expr)
{
    const std::vector<std::string> names = formulaParamNames(expr);
    if (names.size() <= static_cast<std::size_t>(kWindowParamRows))
        return std::nullopt;
    std::string list;
    // The list names the surplus parameters too, so the user can see which ones to drop.
    for (std::size_t k = 0; k < names.size(); ++k)
        list += (k == 0 ? "" : ", ") + names[k];
    return "The formula uses " + std::to_string(names.size()) + " parameters (" + list +
           "), and the window has rows for " + std::to_string(kWindowParamRows) +
           ". Use fewer names, or solve it with quorin-cli or the quorin Python module.";
}

} // namespace quorin
