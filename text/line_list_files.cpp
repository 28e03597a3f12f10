/*
 * Writes line lists and E(v, J) levels as text files and tables, and turns their errors into
 * sentences. Most numbers pass through charsText, which formats with std::to_chars, and then
 * padded, which aligns them. Lines refer to levels by zero-based position in list.levels; the
 * ExoMol files add 1 to make IDs, so .states and .trans must be written from the same list in the
 * same order. The column widths used here are repeated as formats in writeExomolDef and have to
 * change together.
 */
#include "text/line_list_files.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "text/error_sentences.h"
#include "text/json_writer.h"
#include "text/number_text.h"

namespace quorin {

namespace {

// Pads on the left and never cuts: with width 5, "ab" gains three spaces, while a text of 7
// characters comes back whole and shifts the rest of its row.
std::string padded(std::string s, int width)
{
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

std::string charsText(double value, std::chars_format format, int places, int width)
{
    if (!std::isfinite(value))
        return padded(numberText(value), width);
    // In fixed notation the largest double has 309 digits before the point; with a sign and the
    // point that leaves room for 89 places. The calls here ask for 8 at most.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, format, places);
    // std::to_chars writes no terminating null, so the end comes from r.ptr. The sign is then
    // dropped if no digit but 0 is left: -0.0000001 at 6 places becomes 0.000000, while -1.0e-07
    // in scientific form keeps its sign.
    std::string s(buffer, r.ptr);
    // "-0.000000" of a tiny negative reads as a sign without a value.
    if (s.front() == '-' && s.find_first_not_of("-0.e+") == std::string::npos)
        s.erase(0, 1);
    return padded(std::move(s), width);
}

std::string intText(long long value, int width) { return padded(std::to_string(value), width); }

// A degeneracy: whole numbers as integers, others as the shortest text.
std::string gText(double g, int width)
{
    // The bound keeps the cast within long long and sends infinity, which equals its own floor, to
    // numberText; NaN fails the first comparison. So 21.0 is written as 21, and 10.5 goes to
    // numberText.
    if (g == std::floor(g) && std::abs(g) < 1e15)
        return intText(static_cast<long long>(g), width);
    return padded(numberText(g), width);
}

const char* stateName(int state) { return state == 0 ? "lower" : "upper"; }

} // namespace

std::string fixedText(double value, int places, int width)
{
    return charsText(value, std::chars_format::fixed, places, width);
}

std::string scientificText(double value, int places, int width)
{
    return charsText(value, std::chars_format::scientific, places, width);
}

// Shared by the def file, the CSV header and the JSON, so a sentence changed here changes in all
// three.
std::vector<std::string> lineListConventions(const LineList& list)
{
    std::vector<std::string> c = {
        "Transitions 1Sigma-1Sigma, P (J' = J'' - 1) and R (J' = J'' + 1) branches, no Q branch.",
        "Energies in cm-1, term values from the lowest level, E''(v=0, J=0) of the lower curve.",
        "g = (2J + 1) g_ns, g_ns the nuclear-spin weight given for even and odd J of each curve.",
        "Hoenl-London factors S(J', J''): R: J'' + 1; P: J''; their sum over J'' is 2J' + 1.",
        "Transition moment M = <v'J'|mu(x)|v''J''> in debye over the J-dependent wavefunctions.",
        "A = (64 pi^4 / (3 h)) nu^3 |M|^2 S(J', J'') / (2J' + 1) = 3.1361e-7 nu^3 |M|^2 S / (2J' + 1) s-1, nu in cm-1, M in debye.",
        "Q(T) = Sum g exp(-c2 E / T) over every level listed, c2 = h c / k.",
        "S(T) = A g' exp(-c2 E'' / T) (1 - exp(-c2 nu / T)) / (8 pi c nu^2 Q(T)) in cm/molecule "
        "(HITRAN convention, Simeckova et al., JQSRT 98, 130 (2006)), isotopologue abundance 1.",
    };
    if (list.electronic)
        c.push_back("Upper curve at T' = Te + (E'(v', J') - min') - (E''(0, 0) - min''), Te = " + numberText(list.Te) + " cm-1.");
    c.push_back("T = " + numberText(list.temperature) + " K, Q(T) = " + numberText(list.Q) + ".");
    // The share is written as a fraction, not a percentage: 0.0123 reads 1.23e-02. A share equal
    // to the limit gives no warning.
    if (list.edgeShare > kPartitionEdgeShare)
        c.push_back("Warning: the highest levels computed hold " + scientificText(list.edgeShare, 2) +
                    " of Q(T); more J or v are needed for a converged Q.");
    c.push_back("Quasibound levels are not yet told apart from bound ones.");
    return c;
}

void writeExomolStates(std::ostream& out, const LineList& list)
{
    for (std::size_t k = 0; k < list.levels.size(); ++k) {
        const LineLevel& l = list.levels[k];
        out << intText(static_cast<long long>(k) + 1, 12) << ' ' << fixedText(l.energy, 6, 12) << ' ' << gText(l.g, 6)
            << ' ' << intText(l.J, 7) << ' ' << padded(stateName(l.state), 5) << ' ' << intText(l.v, 4) << '\n';
    }
}

// Lines keep the order of list.lines; nothing is sorted here. At 4 places 1.2346e-05 fills its 10
// characters exactly, and a three-digit exponent makes the field one wider.
void writeExomolTrans(std::ostream& out, const LineList& list)
{
    for (const Line& l : list.lines)
        out << intText(l.upper + 1, 12) << ' ' << intText(l.lower + 1, 12) << ' ' << scientificText(l.A, 4, 10) << ' '
            << fixedText(l.wavenumber, 6, 15) << '\n';
}

// Pairs the vectors by position and stops at the end of the shorter one, so a temperature without
// a Q gets no row.
void writeExomolPf(std::ostream& out, const std::vector<double>& T, const std::vector<double>& Q)
{
    for (std::size_t k = 0; k < T.size() && k < Q.size(); ++k)
        out << fixedText(T[k], 1, 8) << ' ' << fixedText(Q[k], 4, 15) << '\n';
}

// The format strings repeat by hand the widths and places of writeExomolStates, writeExomolTrans
// and writeExomolPf, in column order; if one side changes alone, a reader that goes by them
// misreads the columns. Tmax is written as given, not compared with a table.
void writeExomolDef(std::ostream& out, const LineList& list, std::string_view name, double Tmax, std::string_view version)
{
    JsonWriter json(out);
    json.beginObject();
    json.key("dataset");
    json.beginObject();
    json.key("name");
    json.value(name);
    json.key("software");
    json.value(std::string("Quorin ") + std::string(version));
    json.key("states");
    json.beginObject();
    json.key("number_of_states");
    json.value(static_cast<std::int64_t>(list.levels.size()));
    json.key("states_file_fields");
    json.beginArray();
    const auto field = [&json](std::string_view n, std::string_view format, std::string_view desc) {
        json.beginObject(true);
        json.key("name");
        json.value(n);
        json.key("ffmt");
        json.value(format);
        json.key("desc");
        json.value(desc);
        json.endObject();
    };
    field("i", "I12", "State ID, 1-based");
    field("E", "F12.6", "Term value, cm-1, from the lowest level");
    field("g_tot", "I6", "Total degeneracy (2J + 1) g_ns");
    field("J", "I7", "Rotational quantum number");
    field("State", "A5", "Electronic state: lower or upper curve");
    field("v", "I4", "Vibrational quantum number");
    json.endArray();
    json.endObject();
    json.key("transitions");
    json.beginObject();
    json.key("number_of_transitions");
    json.value(static_cast<std::int64_t>(list.lines.size()));
    json.key("transitions_file_fields");
    json.beginArray();
    field("i", "I12", "Upper state ID");
    field("f", "I12", "Lower state ID");
    field("A", "ES10.4", "Einstein A coefficient, s-1");
    field("nu", "F15.6", "Wavenumber, cm-1");
    json.endArray();
    json.endObject();
    json.key("partition_function");
    json.beginObject();
    json.key("max_temperature");
    json.value(Tmax);
    json.key("fields");
    json.beginArray();
    field("T", "F8.1", "Temperature, K");
    field("Q", "F15.4", "Partition function");
    json.endArray();
    json.endObject();
    json.key("conventions");
    json.beginArray();
    for (const std::string& s : lineListConventions(list))
        json.value(s);
    json.endArray();
    // Closes dataset, so the conventions belong to it, beside states and transitions; the next
    // call closes the root object, and finish() follows.
    json.endObject();
    json.endObject();
    json.finish();
}

void writeLineCsv(std::ostream& out, const LineList& list)
{
    for (const std::string& s : lineListConventions(list))
        out << "# " << s << '\n';
    out << "# Columns: wavenumber cm-1, S cm/molecule, A s-1, E'' cm-1, g', g'', v', J', v'', J'', branch.\n";
    out << "wavenumber,S,A,E'',g',g'',v',J',v'',J'',branch\n";
    for (const Line& l : list.lines) {
        // upper and lower index list.levels directly, without the 1 that the ExoMol IDs add. The
        // index is not checked, so both must lie within the levels of this list.
        const LineLevel& u = list.levels[static_cast<std::size_t>(l.upper)];
        const LineLevel& d = list.levels[static_cast<std::size_t>(l.lower)];
        // Width 0, given or by default, leaves out the padding. The order must match the header
        // line above.
        out << fixedText(l.wavenumber, 6) << ',' << scientificText(l.intensity, 6) << ',' << scientificText(l.A, 6) << ','
            << fixedText(d.energy, 6) << ',' << gText(u.g, 0) << ',' << gText(d.g, 0) << ',' << u.v << ',' << u.J << ','
            << d.v << ',' << d.J << ',' << branchName(l.branch) << '\n';
    }
}

// Levels and lines are stored as columns: entry k of the arrays under levels describes one level,
// and likewise under lines. The upper and lower values are zero-based positions in the level
// columns, so 0 here is ID 1 in the .states file.
void writeLineJson(std::ostream& out, const LineList& list, std::string_view version)
{
    JsonWriter json(out);
    json.beginObject();
    json.key("quorin");
    json.value(version);
    json.key("units");
    json.beginObject(true);
    json.key("energy");
    json.value("cm-1");
    json.key("wavenumber");
    json.value("cm-1");
    json.key("A");
    json.value("s-1");
    json.key("S");
    json.value("cm/molecule");
    json.key("moment");
    json.value("debye");
    json.key("T");
    json.value("K");
    json.endObject();
    json.key("conventions");
    json.beginArray();
    for (const std::string& s : lineListConventions(list))
        json.value(s);
    json.endArray();
    json.key("T");
    json.value(list.temperature);
    json.key("Q");
    json.value(list.Q);
    json.key("Q_edge_share");
    json.value(list.edgeShare);
    if (list.electronic) {
        json.key("Te");
        json.value(list.Te);
    }
    json.key("levels");
    json.beginObject();
    // Walks list.levels once per column, so the arrays agree in length and order. get is generic
    // because the columns differ in type.
    const auto levelColumn = [&](std::string_view key, auto get) {
        json.key(key);
        json.beginArray(true);
        for (const LineLevel& l : list.levels)
            json.value(get(l));
        json.endArray();
    };
    // The state goes out as its number here, not as the word that stateName gives in the .states
    // file.
    levelColumn("state", [](const LineLevel& l) { return l.state; });
    levelColumn("v", [](const LineLevel& l) { return l.v; });
    levelColumn("J", [](const LineLevel& l) { return l.J; });
    levelColumn("E", [](const LineLevel& l) { return l.energy; });
    levelColumn("g", [](const LineLevel& l) { return l.g; });
    json.endObject();
    json.key("lines");
    json.beginObject();
    const auto lineColumn = [&](std::string_view key, auto get) {
        json.key(key);
        json.beginArray(true);
        for (const Line& l : list.lines)
            json.value(get(l));
        json.endArray();
    };
    lineColumn("upper", [](const Line& l) { return l.upper; });
    lineColumn("lower", [](const Line& l) { return l.lower; });
    lineColumn("wavenumber", [](const Line& l) { return l.wavenumber; });
    lineColumn("S", [](const Line& l) { return l.intensity; });
    lineColumn("A", [](const Line& l) { return l.A; });
    lineColumn("moment", [](const Line& l) { return l.moment; });
    lineColumn("honl_london", [](const Line& l) { return l.honlLondon; });
    json.key("branch");
    json.beginArray(true);
    for (const Line& l : list.lines)
        json.value(branchName(l.branch));
    json.endArray();
    json.endObject();
    json.endObject();
    json.finish();
}

std::string levelsTable(const RovibLevels& r)
{
    std::ostringstream out;
    // E(0,0) is the zero of the last column: with E(0,0) = 1000.5, a level at 1010.25 shows
    // 9.7500. If J = 0 is absent or holds no level, the zero is 0 and that column repeats E(v,J).
    const double zero = r.J.empty() || r.J[0].count() == 0 ? 0 : r.J[0].energy[0];
    out << "   v     J       E(v,J) (cm-1)  E(v,J)-E(0,0) (cm-1)\n";
    for (std::size_t j = 0; j < r.J.size(); ++j)
        for (int v = 0; v < r.J[j].count(); ++v) {
            const double e = r.J[j].energy[static_cast<std::size_t>(v)];
            // The position in r.J is taken as J itself, so the entries must start at J = 0 and
            // rise by 1. The widths match the hand-spaced heading.
            out << intText(v, 4) << ' ' << intText(static_cast<long long>(j), 5) << ' ' << fixedText(e, 4, 19) << ' '
                << fixedText(e - zero, 4, 21) << '\n';
        }
    out << "\n   v        B_v (cm-1)        D_v (cm-1)\n";
    for (std::size_t v = 0; v < r.rotational.size(); ++v) {
        const RotationalLevel& c = r.rotational[v];
        // A missing D shows as a dash. Scientific form keeps nine significant digits of a small D,
        // where 8 fixed places would leave 0.00000123 of 1.23456e-06.
        out << intText(static_cast<long long>(v), 4) << ' ' << fixedText(c.B, 8, 17) << ' '
            << (c.D ? scientificText(*c.D, 8, 17) : padded("-", 17)) << '\n';
    }
    return out.str();
}

// Has the rows, order and zero of levelsTable, but sends the numbers through roundTripText instead
// of rounding to four places. A missing D_v leaves its field empty, so that row ends in a comma.
std::string levelsCsv(const RovibLevels& r)
{
    std::ostringstream out;
    const double zero = r.J.empty() || r.J[0].count() == 0 ? 0 : r.J[0].energy[0];
    out << "v,J,E,E-E00\n";
    for (std::size_t j = 0; j < r.J.size(); ++j)
        for (int v = 0; v < r.J[j].count(); ++v) {
            const double e = r.J[j].energy[static_cast<std::size_t>(v)];
            out << v << ',' << j << ',' << roundTripText(e) << ',' << roundTripText(e - zero) << '\n';
        }
    out << "\nv,B_v,D_v\n";
    for (std::size_t v = 0; v < r.rotational.size(); ++v)
        out << v << ',' << roundTripText(r.rotational[v].B) << ','
            << (r.rotational[v].D ? roundTripText(*r.rotational[v].D) : std::string()) << '\n';
    return out.str();
}

void writeLevelsJson(std::ostream& out, const RovibLevels& r, std::string_view version)
{
    JsonWriter json(out);
    json.beginObject();
    json.key("quorin");
    json.value(version);
    json.key("units");
    json.beginObject(true);
    json.key("E");
    json.value("cm-1");
    json.key("B_v");
    json.value("cm-1");
    json.key("D_v");
    json.value("cm-1");
    json.endObject();
    json.key("J_max");
    json.value(r.Jmax);
    if (r.vmax) {
        json.key("v_max");
        json.value(*r.vmax);
    }
    json.key("E");
    json.beginArray();
    // A J without levels still writes an empty inner array, so the outer position remains J. The
    // inner arrays may differ in length.
    for (const RovibJ& j : r.J) {
        json.beginArray(true);
        for (double e : j.energy)
            json.value(e);
        json.endArray();
    }
    json.endArray();
    json.key("B_v");
    json.beginArray(true);
    for (const RotationalLevel& c : r.rotational)
        json.value(c.B);
    json.endArray();
    json.key("D_v");
    json.beginArray(true);
    // A missing D_v is passed as NaN rather than skipped, which keeps the position in this array
    // equal to v, as in B_v.
    for (const RotationalLevel& c : r.rotational)
        json.value(c.D ? *c.D : std::nan(""));
    json.endArray();
    json.endObject();
    json.finish();
}

std::string lineListErrorText(const LineListError& e)
{
    using Kind = LineListError::Kind;
    switch (e.kind) {
    case Kind::NoLevels: return "The lower curve holds no bound level at J = 0.";
    case Kind::Grid: return "The two curves must be on the same grid (xmin, xmax, points) with the same mass.";
    case Kind::Temperature: return "The temperature must be a number above 0 K.";
    case Kind::Te: return "Te must be a finite number of cm-1.";
    case Kind::SpinWeight: return "The nuclear-spin weights must be numbers of 0 or more.";
    case Kind::DipoleFunction:
        return "The dipole function is not usable: give at least one coefficient, or a table of two or more points "
               "with x increasing, every value a finite number.";
    case Kind::DipoleNotFinite: return "The dipole function is not a finite number somewhere on the grid.";
    case Kind::NotFinite: return "A line's A coefficient or intensity, or Q(T), left the range of numbers.";
    case Kind::Cancelled: return "The line list was cancelled.";
    }
    // Reached by a kind that has no case above, which gives an empty text. Without a default in
    // the switch, compilers can warn when a new kind is left out.
    return {};
}

std::string rovibErrorText(const RovibError& e)
{
    using Kind = RovibError::Kind;
    switch (e.kind) {
    case Kind::Jmax: return "J max must be a whole number from 0 to " + std::to_string(kMaxRotationalJ) + ".";
    case Kind::Vmax: return "v max must be a whole number of 0 or more.";
    case Kind::Angle: return "Rotational levels need x to be an internuclear distance, not an angle (cosine series).";
    case Kind::NonPositiveX: return "Rotational levels need a grid with x above 0 everywhere (the centrifugal term is infinite at x = 0).";
    case Kind::Run:
        // Cancelling is tested first so that it does not read as a failure of one J. For other
        // errors value is the J that failed: 12 gives "The run of J = 12 failed: " and then the
        // engine's reason.
        if (e.run == RunError::Cancelled)
            return "The levels were cancelled.";
        return "The run of J = " + std::to_string(e.value) + " failed: " + errorSentence(e.run);
    }
    return {};
}

} // namespace quorin
