/*
 * Turns a JSON text of constants into the coefficient lists G and B, where entry i multiplies the
 * i-th power of v + 1/2, and puts the results and refusals of an RKR run into words. Reading goes
 * from readConstantsFile through parseConstantsFile to read, whose helpers throw a Refusal at the
 * first problem. parseConstantsFile turns that and the JSON library's exceptions into the error
 * text, so callers see an empty optional instead of these exceptions. The remaining functions only
 * format values handed to them and keep no state between calls.
 */
#include "text/constants_file.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "text/json_writer.h"
#include "text/nearest_name.h"

namespace quorin {

namespace {

using Json = nlohmann::json;

// An unknown key is refused against this list, so a new top-level key has to be added here as well
// as read below.
constexpr std::string_view kTopKeys[] = {"mass", "Te", "vmax", "dunham", "terms"};
// The order matters: read switches on the index of the key found here, so moving or inserting a
// name means renumbering its cases.
constexpr std::string_view kTermKeys[] = {"we", "wexe", "weye", "weze", "Be", "alphae", "gammae"};

// Carries the finished sentence out of the nested helpers in one step. It is not derived from
// std::exception, so it needs its own catch clause in parseConstantsFile.
struct Refusal {
    std::string sentence;
};

// where is a prefix that places the key, such as "\"terms\": ", or empty at the top level. The
// suggestion is left out when nearestName returns an empty text.
std::string unknownKey(const std::string& where, const std::string& key, std::span<const std::string_view> valid)
{
    std::string s = where + "unknown key " + quotedWord(key);
    const std::string near = nearestName(key, valid);
    if (!near.empty())
        s += "; did you mean \"" + near + "\"?";
    return s;
}

// name goes between quotes as it stands. Callers with a nested key pass the inner quotes
// themselves: dunham": "Y10 comes out as "dunham": "Y10" must be a number.
double number(const Json& value, const std::string& name)
{
    if (!value.is_number())
        throw Refusal{"\"" + name + "\" must be a number"};
    const double d = value.get<double>();
    if (!std::isfinite(d))
        throw Refusal{"\"" + name + "\" must be a finite number"};
    return d;
}

// Keys can arrive in any order and with gaps, so the list grows as needed and skipped powers count
// as 0. Y30 put into G = {0} gives {0, 0, 0, Y30}, and a later Y20 fills the third entry without
// resizing.
void put(std::vector<double>& poly, std::size_t power, double value)
{
    if (poly.size() <= power)
        poly.resize(power + 1, 0.0);
    poly[power] = value;
}

RkrConstants read(const Json& j)
{
    if (!j.is_object())
        throw Refusal{"the constants must be a JSON object {\"mass\": ..., \"dunham\": {...}} or {\"mass\": ..., "
                      "\"terms\": {...}}"};
    // Unknown keys are looked for before missing ones, so that a misspelt "mas" is reported as
    // such and not as a missing "mass".
    for (const auto& [key, value] : j.items()) {
        bool known = false;
        for (std::string_view k : kTopKeys)
            known = known || key == k;
        if (!known)
            throw Refusal{unknownKey("", key, kTopKeys)};
    }
    RkrConstants c;
    // Indexing a const Json requires the key to exist, so each lookup in this function comes after
    // a contains test.
    if (!j.contains("mass"))
        throw Refusal{"\"mass\" is missing: the reduced mass in amu"};
    c.mass = number(j["mass"], "mass");
    if (!(c.mass > 0))
        throw Refusal{"\"mass\" must be above 0 (amu)"};
    if (j.contains("Te"))
        c.Te = number(j["Te"], "Te");
    if (j.contains("vmax")) {
        c.vmax = number(j["vmax"], "vmax");
        if (*c.vmax < 0)
            throw Refusal{"\"vmax\" must be 0 or more"};
    }
    // Equal flags mean that both forms are given or neither is; the refusal below picks its
    // sentence from either flag.
    const bool dunham = j.contains("dunham"), terms = j.contains("terms");
    if (dunham == terms)
        throw Refusal{dunham ? "give \"dunham\" or \"terms\", not both"
                             : "\"dunham\" or \"terms\" is missing: the constants of G(v) and B(v)"};
    // The constant term of G is fixed at 0 and neither branch below writes it, so energies count
    // from the bottom of the well.
    c.G = {0.0};
    if (dunham) {
        const Json& d = j["dunham"];
        if (!d.is_object())
            throw Refusal{"\"dunham\" must be an object such as {\"Y10\": 2169.8, \"Y01\": 1.93}"};
        for (const auto& [key, value] : d.items()) {
            // The length test comes first, so the two digits can be indexed. The cast is needed
            // because std::isdigit is undefined for a negative char.
            if (key.size() != 3 || key[0] != 'Y' || !std::isdigit(static_cast<unsigned char>(key[1])) ||
                !std::isdigit(static_cast<unsigned char>(key[2])))
                throw Refusal{"\"dunham\": unknown key " + quotedWord(key) + "; the keys are Ykl with k and l "
                              "single digits (Y10, Y20, Y01, Y11, ...)"};
            // The value is checked before its use is decided, so an entry that goes unused, such
            // as Y02, must still be a finite number.
            const double y = number(value, "dunham\": \"" + key);
            const std::size_t k = static_cast<std::size_t>(key[1] - '0'), l = static_cast<std::size_t>(key[2] - '0');
            // k is the power and l picks the list: Y20 goes to G[2] and Y11 to B[1].
            if (l == 0 && k >= 1)
                put(c.G, k, y);
            else if (l == 1)
                put(c.B, k, y);
        }
        if (c.G.size() < 2)
            throw Refusal{"\"dunham\": Y10 is missing (the vibrational constant)"};
        if (c.B.empty())
            throw Refusal{"\"dunham\": Y01 is missing (the rotational constant)"};
    } else {
        const Json& t = j["terms"];
        if (!t.is_object())
            throw Refusal{"\"terms\" must be an object such as {\"we\": 2169.8, \"wexe\": 13.3, \"Be\": 1.93}"};
        for (const auto& [key, value] : t.items()) {
            std::size_t i = 0;
            while (i < std::size(kTermKeys) && key != kTermKeys[i])
                ++i;
            if (i == std::size(kTermKeys))
                throw Refusal{unknownKey("\"terms\": ", key, kTermKeys)};
            const double a = number(value, "terms\": \"" + key);
            // wexe and alphae are stored negated, since their terms are subtracted in the usual
            // notation. wexe = 13.29 becomes G[2] = -13.29, the same as Y20 = -13.29 in the other
            // form.
            switch (i) {
            case 0: put(c.G, 1, a); break;
            case 1: put(c.G, 2, -a); break;
            case 2: put(c.G, 3, a); break;
            case 3: put(c.G, 4, a); break;
            case 4: put(c.B, 0, a); break;
            case 5: put(c.B, 1, -a); break;
            default: put(c.B, 2, a); break;
            }
        }
        if (!t.contains("we"))
            throw Refusal{"\"terms\": \"we\" is missing (the vibrational constant)"};
        if (!t.contains("Be"))
            throw Refusal{"\"terms\": \"Be\" is missing (the rotational constant)"};
    }
    return c;
}

} // namespace

std::optional<RkrConstants> parseConstantsFile(std::string_view text, std::string& error)
{
    // The parse_error clause must stand before the one for its base class Json::exception. The
    // latter also takes a number too large for a double, such as 1e400, which the library reports
    // as out of range while parsing.
    try {
        return read(Json::parse(text.begin(), text.end()));
    } catch (const Refusal& r) {
        error = r.sentence;
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        // The library's messages begin with a bracketed tag holding the exception's name and
        // number; the text up to and including "] " is dropped.
        const std::size_t tag = what.find("] ");
        if (tag != std::string::npos)
            what.erase(0, tag + 2);
        error = "not valid JSON (" + what + ")";
    } catch (const Json::exception& e) {
        error = std::string("not a usable number (") + e.what() + ")";
    }
    return std::nullopt;
}

std::optional<RkrConstants> readConstantsFile(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    // The last block is usually short, which makes read fail although bytes arrived; gcount keeps
    // those. The following pass reads nothing and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Tested after each block, so an endless input stops at no more than one block past the
        // limit. A file of exactly 1048576 bytes still passes.
        if (text.size() > (1u << 20)) {
            error = path + ": larger than 1 MB; a constants file is a few lines";
            return std::nullopt;
        }
    }
    std::optional<RkrConstants> c = parseConstantsFile(text, error);
    if (!c)
        error = path + ": " + error;
    return c;
}

// The sentences name the keys of both input forms, because RkrError does not tell which one the
// constants came from.
std::string rkrErrorText(const RkrError& e)
{
    char v[64];
    std::snprintf(v, sizeof v, "%.4g", e.v);
    switch (e.kind) {
    case RkrError::Kind::Mass:
        return "the mass must be a finite number above 0 (amu)";
    case RkrError::Kind::NoVibration:
        return "G(v) does not rise from the bottom of the well: give Y10 (or we) above 0";
    case RkrError::Kind::NoRotation:
        return "B(v) at the bottom of the well is not above 0: give Y01 (or Be) above 0";
    case RkrError::Kind::NotFinite:
        return "a constant is not a finite number";
    case RkrError::Kind::NoLimit:
        return "the constants give no dissociation limit (dG/dv never reaches 0): give \"vmax\", the highest v "
               "they hold for";
    case RkrError::Kind::VmaxTooLow:
        return "vmax must be 0 or more";
    case RkrError::Kind::BeyondTop:
        return std::string("dG/dv or B(v) is no longer above 0 at v = ") + v +
               ": the constants do not hold that high; give a lower \"vmax\"";
    case RkrError::Kind::InnerTurnsBack:
        return std::string("the turning points turn back at v = ") + v +
               " (r- no longer falls or r+ no longer rises): the constants do not hold that high; give a lower "
               "\"vmax\"";
    }
    return "the constants give no curve";
}

// roundTripText keeps each double exact, so a run from this list starts from the same points as
// the curve. V must hold at least as many values as x.
std::string rkrPointListText(const RkrCurve& curve)
{
    std::string s = std::to_string(curve.points.x.size()) + "\n";
    for (std::size_t i = 0; i < curve.points.x.size(); ++i)
        s += roundTripText(curve.points.x[i]) + ", " + roundTripText(curve.points.V[i]) + "\n";
    return s;
}

// Needs at least one turning point, because the last one marks where both extrapolations begin. A
// null check leaves out the comparison table.
std::string rkrReportText(const RkrCurve& curve, const RkrCheck* check)
{
    std::ostringstream s;
    char line[200];
    std::snprintf(line, sizeof line, "re = %.6f A; turning points from v = -1/2 to vmax = %g", curve.re, curve.vmax);
    s << line;
    if (curve.vDissociation) {
        std::snprintf(line, sizeof line, "; dG/dv reaches 0 at v = %.2f", *curve.vDissociation);
        s << line;
    }
    s << "\n";
    // Both forms have the slope -S at the last inner point. The exponential divides by b, so it is
    // printed only for b above 0; the straight line is its limit as b goes to 0.
    if (curve.innerB > 0)
        std::snprintf(line, sizeof line,
                      "inner wall below r = %.6f A: V = V1 + (S/b)(exp(-b (r - r1)) - 1), S = %.6g cm-1/A, "
                      "b = %.6g 1/A\n",
                      curve.turning.back().inner, curve.innerSlope, curve.innerB);
    else
        std::snprintf(line, sizeof line, "inner wall below r = %.6f A: straight, slope -%.6g cm-1/A\n",
                      curve.turning.back().inner, curve.innerSlope);
    s << line;
    std::snprintf(line, sizeof line, "outer limb beyond r = %.6f A: V = D - C6/r^6, D = %.6f cm-1, C6 = %.6g cm-1 A^6\n",
                  curve.turning.back().outer, curve.outerD, curve.outerC6);
    s << line;
    if (check) {
        s << "levels of the curve (" << check->points << " grid points) against the constants:\n";
        s << "   v   G(v)-G(0)      E(v)-E(0)      E-G        B(v)         <B>          <B>-B\n";
        for (const RkrCheckRow& r : check->rows) {
            std::snprintf(line, sizeof line, "%4d %14.4f %14.4f %10.4f %12.7f %12.7f %12.2e\n", r.v, r.G, r.E,
                          r.E - r.G, r.B, r.Bcalc, r.Bcalc - r.B);
            s << line;
        }
        // A negative heldTo means that not even v = 1 was reproduced within the tolerance, so
        // there is no highest level to name.
        if (check->heldTo >= 0)
            std::snprintf(line, sizeof line, "E(v)-E(0) reproduces G(v)-G(0) within %g cm-1 up to v = %d\n",
                          check->tolerance, check->heldTo);
        else
            std::snprintf(line, sizeof line, "E(1)-E(0) is already further than %g cm-1 from G(1)-G(0)\n",
                          check->tolerance);
        s << line;
    }
    return s.str();
}

} // namespace quorin
