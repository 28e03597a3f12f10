/*
 * Turns a formula error into a sentence saying what is wrong and where. formulaErrorSentence()
 * works from the error's kind, token and byte position together with the formula's text.
 * problemFormulaSentence() gets the error from the engine for a whole problem, and
 * formulaMessageText() reshapes its sentence into a message or falls back to a general text. The
 * helpers at the top word the pieces: positions, function lists, argument counts and non-finite
 * values.
 */
#include "text/formula_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "engine/potentials.h"
#include "text/control_characters.h"
#include "text/json_writer.h"
#include "text/message_numbers.h"
#include "text/messages.h"
#include "text/nearest_name.h"

namespace quorin {

namespace {

using Kind = FormulaError::Kind;

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Where a byte position lies, as a reader counts: "character 7", or "the end".
std::string place(std::string_view expr, std::size_t position)
{
    // A position at or past the last byte has no character to point to, as when the expression
    // breaks off early.
    if (position >= expr.size())
        return "the end";
    // UTF-8 continuation bytes have the top bits 10 and are skipped. In "é+b" the b is at byte 3,
    // but the count goes 1, 2 (é), 3 (+), so it is character 3.
    std::size_t characters = 1;
    for (std::size_t i = 0; i < position; ++i)
        if ((static_cast<unsigned char>(expr[i]) & 0xC0) != 0x80)
            ++characters;
    return "character " + std::to_string(characters);
}

std::string functionList()
{
    std::string list;
    const auto& names = formulaFunctions();
    // The first name gets no separator, the last one " and ", the others a comma, which gives "a,
    // b and c".
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + std::string(names[i]);
    return list;
}

std::string arguments(std::string_view function)
{
    if (function == "pow")
        return "2 arguments";
    if (function == "min" || function == "max")
        return "1 or more arguments";
    return "1 argument";
}

std::string nonFiniteText(double v)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    return roundTripText(v);
}

} // namespace

std::string formulaErrorSentence(const FormulaError& e, const Formula& f)
{
    // Built before the switch because several cases begin with it. The position is a byte offset
    // into f.expr, and place() accepts one beyond its end.
    const std::string syntax = "the formula has a syntax error at " + place(f.expr, e.position) + ": ";
    switch (e.kind) {
    case Kind::Empty:
        return "the formula is empty: type V (cm-1) as an expression in x, such as De*(1-exp(-a*(x-re)))^2";
    case Kind::TooLong:
        return "the formula is " + std::to_string(e.length) + " characters long; at most " +
               std::to_string(kFormulaMaxLength) + " are allowed";
    case Kind::Syntax:
        // An empty token means that no text can be quoted as the cause. Testing it first also
        // makes reading e.token[0] below valid.
        if (e.token.empty())
            return syntax + "the expression is not complete";
        if (std::isdigit(static_cast<unsigned char>(e.token[0])) || e.token[0] == '.')
            return syntax + quoted(e.token) + " is not a number that can be read (finite, with a '.' for decimals)";
        return syntax + quoted(e.token) + " cannot stand there";
    case Kind::MissingParenthesis:
        return syntax + "a \"(\" is not closed";
    case Kind::NotAllowed:
        return syntax + quoted(e.token) +
               " is not allowed (a formula is one expression of x, pi, its parameters, + - * / ^ and the functions " +
               functionList() + ")";
    case Kind::ArgumentCount:
        return syntax + e.token + " takes " + arguments(e.token);
    case Kind::ControlCharacter:
        return "the formula holds " + controlCharacterPlace(f.expr) + "; a formula is one line of plain text";
    case Kind::UnknownName: {
        // A function's name can arrive here as an unknown name when it stands without parentheses.
        // It is handled first because a "did you mean" hint would not explain that mistake.
        const auto& functions = formulaFunctions();
        if (std::find(functions.begin(), functions.end(), e.token) != functions.end()) {
            // A function's name without its argument: most often a parameter given that name.
            std::string text = "the formula uses the function " + quoted(e.token) + " at " + place(f.expr, e.position) +
                               " without an argument in parentheses, as in " + e.token + "(x)";
            // If the caller did supply a parameter with this name, the sentence adds that the name
            // is taken, since adding parentheses would not be what the user wants.
            for (const auto& [name, value] : f.params)
                if (name == e.token)
                    return text + "; a parameter cannot be called " + quoted(e.token) +
                           ": x, pi and the function names are taken";
            return text;
        }
        // The views point into f.params, so the loop must bind its elements by reference; views
        // into a copy would dangle. The unknown name itself is left out, or it could be suggested
        // as its own correction.
        std::vector<std::string_view> names;
        for (const auto& [name, value] : f.params)
            if (name != e.token)
                names.push_back(name);
        std::string text = "the formula uses " + quoted(e.token) + " at " + place(f.expr, e.position) +
                           ", which is not x, pi or a parameter with a value";
        // nearestName() is not called with an empty list, and an empty answer from it adds no
        // suggestion.
        if (const std::string nearest = names.empty() ? std::string() : nearestName(e.token, names); !nearest.empty())
            text += "; did you mean " + quoted(nearest) + "?";
        return text;
    }
    case Kind::UnknownFunction: {
        const auto& functions = formulaFunctions();
        return "the formula calls " + quoted(e.token) + " at " + place(f.expr, e.position) +
               ", which is not one of its functions (" + functionList() + "); did you mean " +
               quoted(nearestName(e.token, functions)) + "?";
    }
    case Kind::NotFinite:
        return "the formula is not a finite number (" + nonFiniteText(e.value) + ") at grid point " +
               std::to_string(e.point) + ", x = " + messageNumber(roundTripText(e.x), e.x) + ": change the formula, its parameters or the range";
    }
    // Reached only by a kind that has no case above.
    return "the formula cannot be evaluated";
}

std::optional<std::string> problemFormulaSentence(const Problem& problem)
{
    const auto* formula = std::get_if<Formula>(&problem.potential);
    if (!formula)
        return std::nullopt;
    // A problem with another kind of potential has already returned, so an empty result means
    // either no formula or no error in it.
    if (const auto e = formulaError(problem))
        return formulaErrorSentence(*e, *formula);
    return std::nullopt;
}

std::string formulaMessageText(const Problem& problem)
{
    std::optional<std::string> sentence = problemFormulaSentence(problem);
    // The test for an empty sentence also protects text[0] and text.back() below, which need at
    // least one character.
    if (!sentence || sentence->empty())
        return kFormulaText;
    std::string text = std::move(*sentence);
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    // A sentence with a suggestion already ends in a question mark, and a full stop after it would
    // be wrong.
    if (text.back() != '?')
        text += '.';
    return text;
}

} // namespace quorin
