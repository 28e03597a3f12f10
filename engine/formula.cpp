#include "engine/formula.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <exception>
#include <limits>
#include <map>

#include <muParser.h>

#include "engine/units.h"

namespace quorin {

namespace {

using Kind = FormulaError::Kind;

double fExp(double a) { return std::exp(a); }
double fLog(double a) { return std::log(a); }
double fSqrt(double a) { return std::sqrt(a); }
double fSin(double a) { return std::sin(a); }
double fCos(double a) { return std::cos(a); }
double fTanh(double a) { return std::tanh(a); }
double fAbs(double a) { return std::fabs(a); }
double fPow(double a, double b) { return std::pow(a, b); }

// min and max of one or more arguments, left to right; a NaN argument makes the result NaN,
// so that a formula that is not a number somewhere is refused rather than hidden.
double fMin(const double* a, int n)
{
    double m = a[0];
    for (int i = 1; i < n; ++i)
        m = (std::isnan(m) || std::isnan(a[i])) ? std::numeric_limits<double>::quiet_NaN() : std::min(m, a[i]);
    return m;
}

double fMax(const double* a, int n)
{
    double m = a[0];
    for (int i = 1; i < n; ++i)
        m = (std::isnan(m) || std::isnan(a[i])) ? std::numeric_limits<double>::quiet_NaN() : std::max(m, a[i]);
    return m;
}

bool nameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool isName(std::string_view s)
{
    return !s.empty() && nameStart(s[0]) && std::all_of(s.begin(), s.end(), nameChar);
}

bool reserved(std::string_view name)
{
    const auto& f = formulaFunctions();
    return name == "x" || name == "pi" || std::find(f.begin(), f.end(), name) != f.end();
}

// The closed set of a formula: the library's own functions, constants and postfix operators
// are cleared and only ours defined. The built-in binary operators stay (+ - * / ^ among
// them); a character of any other operator is refused wherever it stands (firstNotAllowed).
void configure(mu::Parser& p, double pi)
{
    p.ClearFun();
    p.ClearConst();
    p.ClearPostfixOprt();
    p.DefineFun("exp", fExp);
    p.DefineFun("log", fLog);
    p.DefineFun("sqrt", fSqrt);
    p.DefineFun("sin", fSin);
    p.DefineFun("cos", fCos);
    p.DefineFun("tanh", fTanh);
    p.DefineFun("abs", fAbs);
    p.DefineFun("pow", fPow);
    p.DefineFun("min", fMin);
    p.DefineFun("max", fMax);
    p.DefineConst("pi", pi);
}

// The first character that has no place in a formula: those of assignment, comparison,
// logic, the conditional, strings and statement lists, or a comma outside the parentheses of
// a call (which would make a list of expressions).
std::optional<FormulaError> firstNotAllowed(std::string_view expr)
{
    int depth = 0;
    for (std::size_t i = 0; i < expr.size(); ++i) {
        const char c = expr[i];
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        const bool listComma = c == ',' && depth <= 0;
        if (listComma || std::string_view("=<>!&|?:\";").find(c) != std::string_view::npos) {
            FormulaError e;
            e.kind = Kind::NotAllowed;
            e.position = i;
            e.token = std::string(1, c);
            return e;
        }
    }
    return std::nullopt;
}

// The name that ends just before position at (blanks skipped), and where it starts.
std::optional<std::pair<std::string, std::size_t>> nameBefore(std::string_view expr, std::size_t at)
{
    std::size_t end = std::min(at, expr.size());
    while (end > 0 && expr[end - 1] == ' ')
        --end;
    std::size_t start = end;
    while (start > 0 && nameChar(expr[start - 1]))
        --start;
    const std::string_view name = expr.substr(start, end - start);
    if (!isName(name))
        return std::nullopt;
    return std::pair{std::string(name), start};
}

bool callFollows(std::string_view expr, std::size_t from)
{
    while (from < expr.size() && expr[from] == ' ')
        ++from;
    return from < expr.size() && expr[from] == '(';
}

// One character of UTF-8 text starting at s[0] (the whole of s when it is shorter).
std::string firstCharacter(std::string_view s)
{
    std::size_t n = 1;
    while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        ++n;
    return std::string(s.substr(0, std::min(n, s.size())));
}

// The library's error in the terms of FormulaError.
FormulaError classify(const mu::ParserError& pe, std::string_view expr)
{
    FormulaError e;
    const int pos = pe.GetPos();
    e.position = pos < 0 ? expr.size() : std::min(static_cast<std::size_t>(pos), expr.size());
    std::string token = pe.GetToken();
    while (!token.empty() && token.back() == ' ')
        token.pop_back();
    switch (pe.GetCode()) {
    case mu::ecEMPTY_EXPRESSION:
        e.kind = Kind::Empty;
        return e;
    case mu::ecUNEXPECTED_EOF:
        e.kind = Kind::Syntax;
        e.position = expr.size();
        return e;
    case mu::ecMISSING_PARENS:
        e.kind = Kind::MissingParenthesis;
        e.position = expr.size();
        return e;
    case mu::ecTOO_MANY_PARAMS:
    case mu::ecTOO_FEW_PARAMS:
        e.kind = Kind::ArgumentCount;
        e.token = token;
        return e;
    case mu::ecUNASSIGNABLE_TOKEN: {
        const std::string_view rest = expr.substr(e.position);
        std::size_t n = 0;
        while (n < rest.size() && nameChar(rest[n]))
            ++n;
        const std::string_view name = rest.substr(0, n);
        if (isName(name)) {
            e.kind = callFollows(expr, e.position + n) ? Kind::UnknownFunction : Kind::UnknownName;
            e.token = std::string(name);
            return e;
        }
        e.kind = Kind::Syntax;
        // A number beyond the double range is named whole, anything else by its first character.
        const bool number = !rest.empty() && (std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '.');
        e.token = number && !token.empty() ? token : firstCharacter(rest);
        return e;
    }
    case mu::ecUNEXPECTED_PARENS:
        // A name followed by "(" that is not a function: a call of something that is none.
        if (token == "(") {
            if (const auto name = nameBefore(expr, e.position)) {
                e.kind = Kind::UnknownFunction;
                e.token = name->first;
                e.position = name->second;
                return e;
            }
        }
        break;
    default:
        break;
    }
    e.kind = Kind::Syntax;
    e.token = token;
    return e;
}

std::optional<FormulaError> lengthError(std::string_view expr)
{
    FormulaError e;
    if (expr.size() > kFormulaMaxLength) {
        e.kind = Kind::TooLong;
        e.length = expr.size();
        return e;
    }
    // A NUL would end the text where the library reads it and a line break or escape has no
    // meaning in an expression: a formula is one line of plain text.
    for (std::size_t i = 0; i < expr.size(); ++i) {
        const auto c = static_cast<unsigned char>(expr[i]);
        if (c < 0x20 || c == 0x7F) {
            e.kind = Kind::ControlCharacter;
            e.position = i;
            e.token = std::string(1, expr[i]);
            return e;
        }
    }
    if (std::all_of(expr.begin(), expr.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); })) {
        e.kind = Kind::Empty;
        return e;
    }
    return std::nullopt;
}

// Parses expr on a configured parser; the earlier of the library's error and a character
// that is not allowed, or nothing.
std::optional<FormulaError> parse(mu::Parser& p, std::string_view expr)
{
    std::optional<FormulaError> failed;
    try {
        p.SetExpr(std::string(expr));
        p.Eval(); // the first evaluation compiles
    } catch (const mu::ParserError& pe) {
        failed = classify(pe, expr);
    } catch (const std::exception&) {
        FormulaError e;
        e.kind = Kind::Syntax;
        failed = e;
    }
    const std::optional<FormulaError> forbidden = firstNotAllowed(expr);
    if (forbidden && (!failed || forbidden->position <= failed->position))
        return forbidden;
    return failed;
}

// Gives every name the parser meets a value of its own, recording the names in order.
struct NameCollector {
    std::vector<std::string> names;
    std::deque<double> slots;
};

double* collectName(const char* name, void* data)
{
    auto* c = static_cast<NameCollector*>(data);
    c->names.emplace_back(name);
    return &c->slots.emplace_back(0.0);
}

} // namespace

const std::vector<std::string_view>& formulaFunctions()
{
    static const std::vector<std::string_view> names{"exp", "log", "sqrt", "sin", "cos",
                                                     "tanh", "abs", "pow", "min", "max"};
    return names;
}

std::variant<std::vector<std::string>, FormulaError> formulaParameters(std::string_view expr)
{
    if (const auto e = lengthError(expr))
        return *e;
    NameCollector collector;
    double x = 0;
    mu::Parser p;
    configure(p, kPi);
    p.DefineVar("x", &x);
    p.SetVarFactory(collectName, &collector);
    if (const auto e = parse(p, expr))
        return *e;
    // The library takes any run of name characters it cannot read as a number (1e400) for a
    // name; a name starts with a letter or "_".
    for (const std::string& name : collector.names) {
        if (!isName(name)) {
            FormulaError e;
            e.kind = Kind::Syntax;
            e.token = name;
            e.position = std::min(expr.find(name), expr.size());
            return e;
        }
    }
    return std::move(collector.names);
}

struct FormulaEvaluator::Impl {
    mu::Parser parser;
    double x = 0;
    std::vector<double> values; // one per parameter name, sized before any address is taken
};

FormulaEvaluator::FormulaEvaluator(const Formula& formula, double pi) : m_impl(std::make_unique<Impl>())
{
    if ((m_error = lengthError(formula.expr)))
        return;
    // The expression's own form first, with every name taken as a parameter: a parenthesis
    // not closed or an unknown function is what is wrong, not the first name that happens to
    // have no value (the parser meets that before it reaches the real fault).
    if (auto names = formulaParameters(formula.expr); std::holds_alternative<FormulaError>(names)) {
        m_error = std::get<FormulaError>(std::move(names));
        return;
    }
    mu::Parser& p = m_impl->parser;
    try {
        configure(p, pi);
        p.DefineVar("x", &m_impl->x);
        // A parameter that cannot be a name of the formula is never reached and so is left
        // out; a repeated name takes its last value.
        std::map<std::string, double, std::less<>> params;
        for (const auto& [name, value] : formula.params)
            if (isName(name) && !reserved(name))
                params[name] = value;
        m_impl->values.reserve(params.size());
        for (const auto& [name, value] : params) {
            m_impl->values.push_back(value);
            p.DefineVar(name, &m_impl->values.back());
        }
    } catch (const mu::ParserError&) {
        FormulaError e;
        e.kind = Kind::Syntax;
        m_error = e;
        return;
    }
    m_error = parse(p, formula.expr);
}

FormulaEvaluator::~FormulaEvaluator() = default;

double FormulaEvaluator::operator()(double x) const
{
    if (m_error)
        return std::numeric_limits<double>::quiet_NaN();
    m_impl->x = x;
    try {
        return m_impl->parser.Eval();
    } catch (const mu::ParserError&) {
        return std::numeric_limits<double>::quiet_NaN();
    }
}

std::optional<FormulaError> checkFormula(const Formula& formula) { return FormulaEvaluator(formula).error(); }

bool formulaCompiles(const Formula& formula) { return !checkFormula(formula); }

} // namespace quorin
