#pragma once
// A potential typed as a formula: an expression in x with named parameters, compiled and
// evaluated by muParser with a closed set of functions.
//
// What a formula can reach: x, pi (formulaPi() in potentials.h says to how many digits), its parameters, the operators + - * / ^ (with unary signs
// and parentheses), and the functions exp, log (natural), sqrt, sin, cos, tanh, abs,
// pow(a, b), min(a, ...) and max(a, ...). Nothing else: no other function or constant of the
// library, no comparison, logic, conditional or assignment, no list of expressions, and no
// name is ever defined from the text.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/problem.h"
#include "engine/units.h"

namespace quorin {

/// Longest formula accepted, in bytes of its text.
inline constexpr std::size_t kFormulaMaxLength = 2000;

/// Why a formula cannot be used. Positions are byte offsets into the expression (0-based);
/// a position at the length of the text is its end.
struct FormulaError {
    enum class Kind {
        Empty,           ///< nothing but blanks
        TooLong,         ///< more than kFormulaMaxLength bytes (length holds the size)
        Syntax,          ///< token, at position, cannot stand there (empty token: the text ends early)
        MissingParenthesis, ///< a "(" is never closed
        NotAllowed,      ///< token (one of = < > ! & | ? : " ; or a comma outside a function's
                         ///< parentheses) is not part of a formula
        ArgumentCount,   ///< the function token is called with the wrong number of arguments
        UnknownName,     ///< token is not x, pi or a parameter
        UnknownFunction, ///< token is called as a function but is not one
        NotFinite,       ///< V is not a finite number at grid point `point` (1-based), x there
        ControlCharacter, ///< a control byte (NUL, a line break, ...) at position
    };
    Kind kind = Kind::Syntax;
    std::size_t position = 0;
    std::string token;
    std::size_t length = 0; ///< TooLong: the length of the text
    int point = 0;          ///< NotFinite: grid point, 1-based
    double x = 0;           ///< NotFinite: x at that point, angstrom (radians for an angle)
    double value = 0;       ///< NotFinite: the value found (NaN or an infinity)
};

/// The functions a formula may call, in the order its messages list them.
const std::vector<std::string_view>& formulaFunctions();

/**
 * The parameter names of an expression in the order of their first appearance: every name
 * that is not x, pi or a function. Usable while the formula is being typed.
 * \returns the names, or the first reason the expression is not a formula (never
 *          UnknownName or NotFinite)
 */
std::variant<std::vector<std::string>, FormulaError> formulaParameters(std::string_view expr);

/**
 * Checks a formula without evaluating it: length, syntax, the names it uses against x, pi,
 * the functions and its parameters (a parameter the expression does not use is allowed).
 * \returns the first refusal, or nothing when the formula can be evaluated
 */
std::optional<FormulaError> checkFormula(const Formula& formula);

/**
 * A formula compiled once and evaluated at many x: its own muParser, so evaluators on
 * several threads are independent. Not copyable or movable (the parser holds the addresses
 * of x and of the parameter values).
 */
class FormulaEvaluator {
public:
    /// Compiles the formula; error() tells whether it can be evaluated. pi is the value the
    /// name pi takes: the ten-digit kPi of the window's arithmetic, or kPiFull.
    explicit FormulaEvaluator(const Formula& formula, double pi = kPi);
    ~FormulaEvaluator();
    FormulaEvaluator(const FormulaEvaluator&) = delete;
    FormulaEvaluator& operator=(const FormulaEvaluator&) = delete;

    /// The refusal of checkFormula(), or nothing when the formula compiled.
    const std::optional<FormulaError>& error() const { return m_error; }
    /// V(x) in cm-1 (x in angstrom, or radians); NaN when the formula did not compile.
    double operator()(double x) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::optional<FormulaError> m_error;
};

} // namespace quorin
