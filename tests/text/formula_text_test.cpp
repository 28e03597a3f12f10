// The sentences of a formula that cannot be used, and the "formula" source of a problem file.
#include "text/formula_text.h"

#include <gtest/gtest.h>

#include "text/problem_file.h"

namespace quorin {
namespace {

// The names that have a value in most of the tests below. They are also the pool for suggestions,
// which is why an unknown "b" is answered with "a" and "Dee" with "De".
const std::vector<std::pair<std::string, double>> kMorseParams{{"De", 37244}, {"a", 1.8677}, {"re", 1.2746}};

// Runs checkFormula on each expression and compares the whole sentence made from its error,
// including the position and the suggested name.
TEST(FormulaText, EveryRefusalHasItsSentence)
{
    // Kept in one place because several sentences below quote the list; a new function in the
    // formula language has to be added here as well.
    const std::string functions = "exp, log, sqrt, sin, cos, tanh, abs, pow, min and max";
    // Positions count from 1: in "De*x)" the stray parenthesis is character 5. A number directly
    // before a name is no product, so "2De" fails at character 2. In "pow(x)" the error sits at
    // character 6, the closing parenthesis where the second argument should have followed. Syntax
    // errors outrank unknown names: "b*x**2" reports the second star at character 5, not the "b"
    // at character 1.
    const struct {
        std::string expr;
        std::string sentence;
    } cases[] = {
        {"", "the formula is empty: type V (cm-1) as an expression in x, such as De*(1-exp(-a*(x-re)))^2"},
        {"De*(1-exp(-a*(x-re)))^2 +",
         "the formula has a syntax error at the end: the expression is not complete"},
        {"De*(1-exp(-a*(x-re))^2", "the formula has a syntax error at the end: a \"(\" is not closed"},
        {"De*x)", "the formula has a syntax error at character 5: \")\" cannot stand there"},
        {"2De", "the formula has a syntax error at character 2: \"De\" cannot stand there"},
        {"1e400*x", "the formula has a syntax error at character 1: \"1e400\" is not a number that can be read "
                    "(finite, with a '.' for decimals)"},
        // Characters, not bytes: the multiplication sign is two bytes of UTF-8.
        {"De×x", "the formula has a syntax error at character 3: \"×\" cannot stand there"},
        {"re = 2", "the formula has a syntax error at character 4: \"=\" is not allowed (a formula is one "
                   "expression of x, pi, its parameters, + - * / ^ and the functions " + functions + ")"},
        {"pow(x)", "the formula has a syntax error at character 6: pow takes 2 arguments"},
        {"De*(1-exp(-b*(x-re)))^2",
         "the formula uses \"b\" at character 12, which is not x, pi or a parameter with a value; did you mean \"a\"?"},
        {"Dee*x", "the formula uses \"Dee\" at character 1, which is not x, pi or a parameter with a value; did you "
                  "mean \"De\"?"},
        {"De*expp(-x)", "the formula calls \"expp\" at character 4, which is not one of its functions (" + functions +
                            "); did you mean \"exp\"?"},
        {std::string(2001, ' '), "the formula is 2001 characters long; at most 2000 are allowed"},
        // A NUL cut the text short where the library read it ("x\0+1000" ran as x).
        {std::string("x\0+1000", 7), "the formula holds a control character (U+0000) at character 2; a formula is "
                                      "one line of plain text"},
        {"De*\n(1-x)", "the formula holds a control character (U+000A) at character 4; a formula is one line of "
                       "plain text"},
        {"exp*x", "the formula uses the function \"exp\" at character 1 without an argument in parentheses, as in "
                  "exp(x)"},
        // The real fault, whatever name with no value stands before it (the window gives none).
        {"De*(1-exp(-b*(x-re))^2", "the formula has a syntax error at the end: a \"(\" is not closed"},
        {"b*x**2", "the formula has a syntax error at character 5: \"*\" cannot stand there"},
        {"b*ln(x)", "the formula calls \"ln\" at character 3, which is not one of its functions (" + functions +
                        "); did you mean \"log\"?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expr);
        const Formula f{c.expr, kMorseParams};
        const auto e = checkFormula(f);
        // The next line dereferences the error, so a formula that is accepted by mistake has to
        // end the test here.
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(formulaErrorSentence(*e, f), c.sentence);
    }
    // A parameter named after a function is not suggested for itself.
    const Formula named{"exp*x", {{"exp", 1}}};
    // Here the name is taken by a function although a parameter supplies a value for it, so the
    // usual sentence gains a second half that says which names are reserved.
    EXPECT_EQ(formulaErrorSentence(*checkFormula(named), named),
              "the formula uses the function \"exp\" at character 1 without an argument in parentheses, as in exp(x); "
              "a parameter cannot be called \"exp\": x, pi and the function names are taken");
    // Without parameters there is no name to suggest.
    const Formula none{"C6/x^6", {}};
    // With an empty parameter list the sentence ends after the reason, with no "did you mean"
    // part.
    EXPECT_EQ(formulaErrorSentence(*checkFormula(none), none),
              "the formula uses \"C6\" at character 1, which is not x, pi or a parameter with a value");
}

// A formula can be well formed and still fail on the grid, which needs the range as well as the
// expression; that is why this check takes a whole Problem.
TEST(FormulaText, NotFiniteNamesThePointAndItsX)
{
    Problem p;
    p.grid = Grid{0, 1, 10};
    // At x = 0 this divides by zero and gives inf. The point number in the sentence counts from 1,
    // so the first grid point is point 1.
    p.potential = Formula{"C12/x^12", {{"C12", 1}}};
    EXPECT_EQ(problemFormulaSentence(p), "the formula is not a finite number (inf) at grid point 1, x = 0: change the "
                                         "formula, its parameters or the range");
    // Starting at 0.5 keeps the pole off the grid: the first value is 1/0.5^12 = 4096, and no
    // sentence is returned.
    p.grid = Grid{0.5, 1, 10};
    EXPECT_EQ(problemFormulaSentence(p), std::nullopt);
}

// Follows one formula from file text to Problem and back to file text, then checks the refusals
// that concern the "formula" source.
TEST(FormulaProblemFile, ReadsWritesAndRefuses)
{
    // The parameters stand in the order re, C6, De, a, which differs from their order in the
    // expression, so the checks below can tell the two orders apart.
    const std::string text = R"({"source": "formula", "expr": "De*(1-exp(-a*(x-re)))^2 - C6/x^6",
                                 "params": {"re": 1.2746, "C6": 0.5, "De": 37244, "a": 1.8677}, "points": 40})";
    std::string error;
    const auto e = parseProblemFile(text, {"p.json", "."}, error);
    ASSERT_TRUE(e.has_value()) << error;
    const Problem p = toProblem(*e);
    // get_if gives null when the potential holds another kind of source, so the assertion must
    // come before f is used.
    const auto* f = std::get_if<Formula>(&p.potential);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->expr, "De*(1-exp(-a*(x-re)))^2 - C6/x^6");
    // In the order the formula uses them, whatever the file's order.
    const std::vector<std::pair<std::string, double>> params{{"De", 37244}, {"a", 1.8677}, {"re", 1.2746}, {"C6", 0.5}};
    EXPECT_EQ(f->params, params);
    // The written text follows the formula's order too and holds just the entries that were given:
    // no defaults are added beside "points".
    EXPECT_EQ(problemFileText(*e),
              "{\n  \"source\": \"formula\",\n  \"expr\": \"De*(1-exp(-a*(x-re)))^2 - C6/x^6\",\n"
              "  \"params\": {\"De\": 37244, \"a\": 1.8677, \"re\": 1.2746, \"C6\": 0.5},\n  \"points\": 40\n}\n");

    // A parameter that the formula does not use is an error, not a silent extra, because it is
    // often a misspelling: "D" beside a formula in "De" gets a suggestion. With "x^2" there is no
    // name to offer, and the sentence says so.
    const struct {
        const char* text;
        const char* error;
    } refusals[] = {
        {R"({"source": "formula", "expr": "De*x", "params": {"D": 1}})",
         "p.json: \"formula\" parameter \"D\" is not a name the formula uses; did you mean \"De\"?"},
        {R"({"source": "formula", "expr": "x^2", "params": {"k": 1}})",
         "p.json: \"formula\" parameter \"k\": the formula uses no parameters"},
        {R"({"source": "morse", "expr": "x^2"})", "p.json: \"expr\" belongs to \"source\": \"formula\" only"},
        {R"({"source": "formula", "expr": 2})", "p.json: \"expr\" must be a string, not a number"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.text);
        std::string message;
        EXPECT_FALSE(parseProblemFile(r.text, {"p.json", "."}, message).has_value());
        EXPECT_EQ(message, r.error);
    }
    // An expression that does not parse names no parameters yet: the run refuses it, saying why.
    std::string message;
    const auto broken = parseProblemFile(R"({"source": "formula", "expr": "De*(x", "params": {"De": 1}})",
                                         {"p.json", "."}, message);
    ASSERT_TRUE(broken.has_value()) << message;
    // Reading succeeds and the fault appears only in validation, so a caller cannot take a parsed
    // formula file as one that will run.
    EXPECT_EQ(validate(toProblem(*broken)), RunError::BadFormula);
}

} // namespace
} // namespace quorin
