// Formulas against a second evaluator of the same grammar, written here from the grammar
// alone: a recursive descent over + - * / ^ (right-associative, binding tighter than a sign),
// one sign before a factor or an exponent, parentheses, numbers, x, pi, the parameters and the
// functions the program allows. For every text the two accept the same formulas and refuse
// the same ones, and where both accept, V agrees at a few x to a relative tolerance.
//
// Input: each byte picks a token from a small vocabulary (so most inputs are near-formulas
// rather than noise), or with a first byte of 0xFF the rest is taken as raw text.
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formula.h"
#include "engine/units.h"
#include "fuzz/fuzz_check.h"

using namespace quorin;

namespace {

constexpr std::array<std::string_view, 44> kTokens{
    "x", "a", "b", "De", "pi", "q", "0", "1", "2", "3", "5", "9", ".", "2.5", ".5", "1e2", "1e-3", "1e+300",
    "+", "-", "*", "/", "^", "(", ")", ",", " ", "exp(", "log(", "sqrt(", "sin(", "cos(", "tanh(", "abs(",
    "pow(", "min(", "max(", "ln(", "e", "x*x", "-x", "^2", "?", "(x-a)"};

struct Parameter {
    const char* name;
    double value;
};
constexpr std::array<Parameter, 3> kParameters{{{"a", 1.5}, {"b", -0.75}, {"De", 2.0}}};
constexpr std::array<double, 3> kXs{0.3, 1.7, -2.2};

// The second evaluator. Parses and evaluates in one pass; a refusal is std::nullopt. Besides
// the value it keeps the largest magnitude met on the way (the scale a rounding difference
// is measured against) and whether a step sat on a singularity (a division by, or a log,
// root or power of, something within rounding of zero), where the two may rightly differ.
class Reference {
public:
    Reference(std::string_view text, double x) : m_s(text), m_x(x) {}

    std::optional<double> run()
    {
        skipBlanks();
        if (m_i == m_s.size())
            return std::nullopt;
        const std::optional<double> v = sum();
        skipBlanks();
        if (!v || m_i != m_s.size())
            return std::nullopt;
        return v;
    }
    double scale() const { return m_scale; }
    bool singular() const { return m_singular; }

private:
    std::string_view m_s;
    std::size_t m_i = 0;
    double m_x;
    double m_scale = 0;
    bool m_singular = false;
    int m_depth = 0;

    void skipBlanks()
    {
        while (m_i < m_s.size() && m_s[m_i] == ' ')
            ++m_i;
    }
    bool take(char c)
    {
        skipBlanks();
        if (m_i < m_s.size() && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    double seen(double v)
    {
        if (std::isfinite(v))
            m_scale = std::max(m_scale, std::fabs(v));
        else
            m_scale = std::numeric_limits<double>::infinity();
        return v;
    }
    void nearZero(double v)
    {
        if (std::fabs(v) <= 1e-9 * std::max(m_scale, 1.0))
            m_singular = true;
    }

    static bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

    std::optional<double> sum()
    {
        std::optional<double> v = term();
        while (v) {
            if (take('+')) {
                const auto r = term();
                if (!r)
                    return std::nullopt;
                v = seen(*v + *r);
            } else if (take('-')) {
                const auto r = term();
                if (!r)
                    return std::nullopt;
                v = seen(*v - *r);
            } else {
                break;
            }
        }
        return v;
    }

    std::optional<double> term()
    {
        std::optional<double> v = factor();
        while (v) {
            if (take('*')) {
                const auto r = factor();
                if (!r)
                    return std::nullopt;
                v = seen(*v * *r);
            } else if (take('/')) {
                const auto r = factor();
                if (!r)
                    return std::nullopt;
                nearZero(*r);
                v = seen(*v / *r);
            } else {
                break;
            }
        }
        return v;
    }

    // One optional sign, then a power: -x^2 is -(x^2), and --x is no formula.
    std::optional<double> factor()
    {
        if (++m_depth > 400)
            return std::nullopt;
        std::optional<double> v;
        if (take('-')) {
            if (const auto p = power())
                v = -*p;
        } else if (take('+')) {
            v = power();
        } else {
            v = power();
        }
        --m_depth;
        return v;
    }

    // Right-associative: 2^3^2 is 2^9, and the exponent may carry its own sign (x^-2).
    std::optional<double> power()
    {
        const std::optional<double> base = primary();
        if (!base)
            return std::nullopt;
        if (!take('^'))
            return base;
        const std::optional<double> exponent = factor();
        if (!exponent)
            return std::nullopt;
        if (*exponent < 0 || *exponent != std::floor(*exponent))
            nearZero(*base);
        if (*base < 0)
            nearZero(*exponent - std::round(*exponent)); // a power of a negative base near an integer
        return seen(std::pow(*base, *exponent));
    }

    std::optional<double> number()
    {
        const std::size_t start = m_i;
        std::size_t j = m_i;
        std::size_t digits = 0;
        while (j < m_s.size() && std::isdigit(static_cast<unsigned char>(m_s[j])))
            ++j, ++digits;
        if (j < m_s.size() && m_s[j] == '.') {
            ++j;
            while (j < m_s.size() && std::isdigit(static_cast<unsigned char>(m_s[j])))
                ++j, ++digits;
        }
        if (digits == 0)
            return std::nullopt;
        if (j < m_s.size() && (m_s[j] == 'e' || m_s[j] == 'E')) {
            std::size_t k = j + 1;
            if (k < m_s.size() && (m_s[k] == '+' || m_s[k] == '-'))
                ++k;
            if (k < m_s.size() && std::isdigit(static_cast<unsigned char>(m_s[k]))) {
                while (k < m_s.size() && std::isdigit(static_cast<unsigned char>(m_s[k])))
                    ++k;
                j = k;
            } else if (k == j + 1) {
                return std::nullopt; // "1e" followed by no exponent at all
            } else {
                return std::nullopt; // "1e+" with no digits
            }
        }
        const std::string text(m_s.substr(start, j - start));
        errno = 0;
        const double v = std::strtod(text.c_str(), nullptr);
        if (!std::isfinite(v))
            return std::nullopt;
        m_i = j;
        // A number is followed by an operator, a closing parenthesis, a comma or the end.
        std::size_t k = m_i;
        while (k < m_s.size() && m_s[k] == ' ')
            ++k;
        if (k < m_s.size() && (nameChar(m_s[k]) || m_s[k] == '.' || m_s[k] == '('))
            return std::nullopt;
        return seen(v);
    }

    std::optional<double> call(std::string_view name)
    {
        std::vector<double> args;
        skipBlanks();
        if (m_i < m_s.size() && m_s[m_i] == ')')
            return std::nullopt;
        for (;;) {
            const auto v = sum();
            if (!v)
                return std::nullopt;
            args.push_back(*v);
            if (take(','))
                continue;
            if (take(')'))
                break;
            return std::nullopt;
        }
        const double a = args[0];
        const auto one = [&](double r) -> std::optional<double> {
            if (args.size() != 1)
                return std::nullopt;
            return seen(r);
        };
        if (name == "exp")
            return one(std::exp(a));
        if (name == "log") {
            nearZero(a);
            return one(std::log(a));
        }
        if (name == "sqrt") {
            nearZero(a);
            return one(std::sqrt(a));
        }
        if (name == "sin")
            return one(std::sin(a));
        if (name == "cos")
            return one(std::cos(a));
        if (name == "tanh")
            return one(std::tanh(a));
        if (name == "abs")
            return one(std::fabs(a));
        if (name == "pow") {
            if (args.size() != 2)
                return std::nullopt;
            if (args[1] < 0 || args[1] != std::floor(args[1]))
                nearZero(a);
            return seen(std::pow(a, args[1]));
        }
        if (name == "min" || name == "max") {
            double m = a;
            for (std::size_t k = 1; k < args.size(); ++k)
                m = (std::isnan(m) || std::isnan(args[k])) ? std::numeric_limits<double>::quiet_NaN()
                    : name == "min"                       ? std::min(m, args[k])
                                                          : std::max(m, args[k]);
            return seen(m);
        }
        return std::nullopt;
    }

    std::optional<double> primary()
    {
        skipBlanks();
        if (m_i >= m_s.size())
            return std::nullopt;
        const char c = m_s[m_i];
        if (c == '(') {
            ++m_i;
            const auto v = sum();
            if (!v || !take(')'))
                return std::nullopt;
            return after(*v);
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.')
            return number();
        if (!(std::isalpha(static_cast<unsigned char>(c)) || c == '_'))
            return std::nullopt;
        std::size_t j = m_i;
        while (j < m_s.size() && nameChar(m_s[j]))
            ++j;
        const std::string_view name = m_s.substr(m_i, j - m_i);
        m_i = j;
        // A function takes its "(" at once; a name with a blank before "(" is no call.
        if (m_i < m_s.size() && m_s[m_i] == '(') {
            ++m_i;
            return call(name);
        }
        if (name == "x")
            return after(m_x);
        if (name == "pi")
            return after(kPi);
        for (const Parameter& p : kParameters)
            if (name == p.name)
                return after(p.value);
        return std::nullopt;
    }

    // A value is followed by an operator, ")", "," or the end: never by another value.
    std::optional<double> after(double v)
    {
        std::size_t k = m_i;
        while (k < m_s.size() && m_s[k] == ' ')
            ++k;
        if (k < m_s.size() && (nameChar(m_s[k]) || m_s[k] == '.' || m_s[k] == '('))
            return std::nullopt;
        return seen(v);
    }
};

bool agree(double program, double reference, const Reference& r)
{
    if (std::isnan(program) && std::isnan(reference))
        return true;
    if (program == reference)
        return true;
    // Beyond the double range on the way, or at a singularity, a last-bit difference (x*x
    // against pow(x, 2)) may decide between a huge number, an infinity and a NaN.
    if (r.singular() || !(r.scale() < 1e290))
        return true;
    return std::isfinite(program) && std::isfinite(reference) &&
           std::fabs(program - reference) <= 1e-9 * std::max({r.scale(), std::fabs(reference), 1e-300});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text;
    if (size > 0 && data[0] == 0xFF) {
        text.assign(reinterpret_cast<const char*>(data + 1), std::min<std::size_t>(size - 1, 400));
    } else {
        for (std::size_t i = 0; i < size && i < 200; ++i)
            text += kTokens[data[i] % kTokens.size()];
    }
    Formula formula{text, {}};
    for (const Parameter& p : kParameters)
        formula.params.emplace_back(p.name, p.value);
    const FormulaEvaluator program(formula);
    for (const double x : kXs) {
        Reference reference(text, x);
        const std::optional<double> expected = reference.run();
        if (program.error()) {
            if (expected)
                std::fprintf(stderr, "refused by the program, accepted by the reference: [%s]\n", text.c_str());
            FUZZ_CHECK(!expected);
            return 0;
        }
        if (!expected)
            std::fprintf(stderr, "accepted by the program, refused by the reference: [%s]\n", text.c_str());
        FUZZ_CHECK(expected.has_value());
        const double v = program(x);
        if (!agree(v, *expected, reference))
            std::fprintf(stderr, "[%s] at x = %.17g: program %.17g, reference %.17g\n", text.c_str(), x, v, *expected);
        FUZZ_CHECK(agree(v, *expected, reference));
    }
    return 0;
}
