/*
 * Builds a potential curve from a constants file and writes it as a point list or as JSON. The
 * command's options are bound as text and get their number checks only when the command runs, so
 * each refusal can name its option. Control then goes from the option checks to the file, the
 * curve and the optional check of its levels. Output starts only after all of these have
 * succeeded, so a refused or failed run leaves both streams untouched by this code. The report and
 * the curve go to separate streams, which keeps the curve readable by another program.
 */
#include "cli/rkr_command.h"

#include <cmath>
#include <optional>

#include <CLI/CLI.hpp>

#include "cli/exit_codes.h"
#include "engine/rkr.h"
#include "text/constants_file.h"
#include "text/json_writer.h"
#include "text/number_text.h"

namespace quorin::cli {

namespace {

CliFailure badInput(std::string message) { return {kExitBadInput, std::move(message)}; }

// True when the user typed the option, as opposed to its default being in force. The lookup gives
// null for a name the command doesn't have, and that counts as not given.
bool given(const CLI::App* command, const std::string& name)
{
    const CLI::Option* option = command->get_option_no_throw(name);
    return option && option->count() > 0;
}

// Reads a whole number from least to most, both included. With 2 to 10000, "60" gives 60, while
// "60.5" fails because its floor is 60, and "1" fails as too small. The range is tested before the
// cast, since converting a double that doesn't fit an int is undefined.
int wholeOption(const std::string& option, const std::string& text, int least, int most)
{
    const std::optional<double> v = strictNumber(text);
    if (!v || *v != std::floor(*v) || *v < least || *v > most)
        throw badInput(option + ": '" + text + "' must be a whole number from " + std::to_string(least) + " to " +
                       std::to_string(most));
    return static_cast<int>(*v);
}

// Writes the whole document in one pass, so every key must be followed at once by its value and
// every begin by its matching end. A null check means that no check was run.
void writeJson(std::ostream& out, const RkrCurve& curve, const RkrCheck* check)
{
    JsonWriter json(out);
    json.beginObject();
    json.key("quorin");
    json.value(version());
    json.key("units");
    json.beginObject(true);
    json.key("r");
    json.value("angstrom");
    json.key("energy");
    json.value("cm-1");
    json.endObject();
    json.key("re");
    json.value(curve.re);
    json.key("vmax");
    json.value(curve.vmax);
    // The key is written even when the curve has no such value; null then tells a reader so.
    json.key("v_dissociation");
    if (curve.vDissociation)
        json.value(*curve.vDissociation);
    else
        json.null();
    json.key("inner_wall");
    json.beginObject(true);
    json.key("form");
    // The exponential form divides by b, so it can't describe b = 0. As b goes to 0 it tends to V1
    // + S (r1 - r), the straight line named in the other case.
    json.value(curve.innerB > 0 ? "V1 + (S/b)(exp(-b (r - r1)) - 1)" : "V1 + S (r1 - r)");
    json.key("r1");
    // The wall starts at the inner point of the last turning point, so the list must not be empty
    // and its order matters.
    json.value(curve.turning.back().inner);
    json.key("S");
    json.value(curve.innerSlope);
    json.key("b");
    json.value(curve.innerB);
    json.endObject();
    json.key("outer_limb");
    json.beginObject(true);
    json.key("form");
    json.value("D - C6/r^6");
    json.key("D");
    json.value(curve.outerD);
    json.key("C6");
    json.value(curve.outerC6);
    json.endObject();
    json.key("turning_points");
    json.beginArray();
    for (const RkrTurningPoint& t : curve.turning) {
        json.beginObject(true);
        json.key("v");
        json.value(t.v);
        json.key("energy");
        json.value(t.energy);
        json.key("inner");
        json.value(t.inner);
        json.key("outer");
        json.value(t.outer);
        json.endObject();
    }
    json.endArray();
    json.key("points");
    json.beginArray();
    // x sets the count and V is read at the same index, so the two lists must be equally long.
    for (std::size_t i = 0; i < curve.points.x.size(); ++i) {
        json.beginArray(true);
        json.value(curve.points.x[i]);
        json.value(curve.points.V[i]);
        json.endArray();
    }
    json.endArray();
    json.key("check");
    if (check) {
        json.beginObject();
        json.key("points");
        json.value(check->points);
        json.key("held_to");
        json.value(check->heldTo);
        json.key("tolerance");
        json.value(check->tolerance);
        json.key("levels");
        json.beginArray();
        for (const RkrCheckRow& r : check->rows) {
            json.beginObject(true);
            json.key("v");
            json.value(r.v);
            json.key("G");
            json.value(r.G);
            json.key("E");
            json.value(r.E);
            json.key("B");
            json.value(r.B);
            json.key("B_calc");
            json.value(r.Bcalc);
            json.endObject();
        }
        json.endArray();
        json.endObject();
    } else {
        json.null();
    }
    json.endObject();
    json.finish();
}

} // namespace

// The parser keeps references to o and output and fills them during parsing, so both must outlive
// it. An option left out keeps the default already held in o.
CLI::App* addRkrCommand(CLI::App& app, RkrOptions& o, std::string& output)
{
    CLI::App* c = app.add_subcommand(
        "rkr", "RKR potential curve from vibrational and rotational constants, written as a point list the program "
               "reads (--points-file, File > Open Potential...)");
    c->add_option("CONSTANTS.json", o.constants,
                  "Constants (cm-1, amu): {\"mass\": mu, \"dunham\": {\"Y10\": ..., \"Y20\": ..., \"Y01\": ..., "
                  "\"Y11\": ...}} or {\"mass\": mu, \"terms\": {\"we\": ..., \"wexe\": ..., \"weye\": ..., "
                  "\"Be\": ..., \"alphae\": ..., \"gammae\": ...}}; \"Te\" and \"vmax\" optional. B(v) must be the "
                  "molecule's own: a Pekeris Be and alphae alone do not give a Morse curve's turning points")
        ->required();
    c->add_option("--vmax", o.vmax,
                  "Highest v of the turning points (default: the file's \"vmax\", else one below the v where "
                  "dG/dv reaches 0)");
    c->add_option("--steps", o.steps, "Turning points from the bottom to vmax, evenly in sqrt(v + 1/2) (default 60)");
    c->add_option("--check-points", o.checkPoints,
                  "Grid points of the check that solves the curve and compares its levels with G(v), B(v) "
                  "(default 600)");
    c->add_flag("--no-check", o.noCheck, "Leave out the check");
    c->add_option("--format", o.format,
                  "Output: points (the point list: count, then x, V per line; default) or json (turning points, "
                  "walls, points and check)");
    c->add_option("-o,--output", output, "Write the output to FILE instead of standard output");
    return c;
}

void runRkr(const CLI::App* command, const RkrOptions& o, std::ostream& result, std::ostream& err)
{
    if (o.format != "points" && o.format != "json")
        throw badInput("--format: unknown format '" + o.format + "' for rkr (points or json)");
    const int steps = wholeOption("--steps", o.steps, 2, 10000);
    const int checkPoints = wholeOption("--check-points", o.checkPoints, 10, 20000);
    // An odd count is refused even inside the range: 601 leaves a remainder of 1, while the
    // default 600 passes.
    if (checkPoints % 2 != 0)
        throw badInput("--check-points: '" + o.checkPoints + "' must be even");
    std::string error;
    std::optional<RkrConstants> c = readConstantsFile(o.constants, error);
    if (!c)
        throw badInput(error);
    // This comes after the file is read because the option replaces the file's own vmax. Without
    // the test, the empty default text would be parsed as a number. A fraction such as 7.5 passes
    // here.
    if (given(command, "--vmax")) {
        const std::optional<double> v = strictNumber(o.vmax);
        if (!v || *v < 0)
            throw badInput("--vmax: '" + o.vmax + "' must be a number of 0 or more");
        c->vmax = *v;
    }
    // The outcome holds either an error or a curve. Constants that give no curve count as bad
    // input, and the message starts with the file's name. The curve below is a reference into
    // outcome, which must therefore stay alive to the end.
    const RkrOutcome outcome = rkr(*c, steps);
    if (const RkrError* e = std::get_if<RkrError>(&outcome))
        throw badInput(o.constants + ": " + rkrErrorText(*e));
    const RkrCurve& curve = std::get<RkrCurve>(outcome);
    std::optional<RkrCheck> check;
    if (!o.noCheck) {
        // A failure here is a failed computation, not bad input, so it has its own exit status,
        // and the curve is not written either.
        auto checked = rkrCheck(curve, *c, checkPoints);
        if (const RunError* e = std::get_if<RunError>(&checked))
            throw CliFailure{kExitFailed, "the check of the curve's levels failed: " + std::string(errorName(*e))};
        check = std::get<RkrCheck>(std::move(checked));
    }
    // The optional becomes a pointer, null when the check was left out, which is how the report
    // and the JSON writer learn of it.
    err << rkrReportText(curve, check ? &*check : nullptr);
    if (o.format == "json")
        writeJson(result, curve, check ? &*check : nullptr);
    else
        result << rkrPointListText(curve);
}

} // namespace quorin::cli
