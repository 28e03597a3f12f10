/*
 * Turns the text of a torsional scan into a Scan: points with energy, line and, where known, angle
 * and geometry, plus the scanned dihedral and warnings. readScanFile loads the file and hands it
 * to parseScanText, which picks one reader from the file name and marker phrases in the text. Each
 * reader walks the lines once or twice with a moving index, gathers the current point in local
 * state and stores it when the point ends. A problem that makes the scan unusable is thrown as
 * Failure and becomes the caller's error text, while a lost point or a guessed unit only adds a
 * warning.
 */
#include "text/scan_readers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/isotopes.h"
#include "engine/units.h"
#include "text/column_reader.h"
#include "text/number_text.h"

namespace quorin {

namespace {

// 64u << 20 is 67,108,864 bytes. readWhole compares the size with it before loading, since the
// whole text is held in memory.
constexpr std::uintmax_t kMaxScanFileBytes = 64u << 20;

// The lines are views into `text`, so the text must outlive them. "a\r\nb\n" gives "a" and "b":
// the carriage return is dropped and a final newline adds no empty line. Empty lines inside the
// text are kept, so index + 1 is the line number used in messages.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Splits at runs of white space and copies each piece, so the result doesn't depend on the line it
// came from. A blank line gives an empty vector, which the readers use as the end of a block.
std::vector<std::string> tokens(std::string_view line)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        std::size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])))
            ++j;
        if (j > i)
            out.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

bool contains(std::string_view line, std::string_view what) { return line.find(what) != std::string_view::npos; }

// A number as quantum-chemistry programs print it, Fortran's D exponent included; the whole
// token must be the number.
std::optional<double> number(std::string text)
{
    // strtod doesn't know the D exponent: "1.5D-03" has to become "1.5E-03" to read as 0.0015.
    for (char& c : text)
        if (c == 'D' || c == 'd')
            c = 'E';
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // The end pointer must reach the end of the token, so "12," and "1.0abc" are refused. ERANGE
    // and the finite test refuse numbers out of double's range, and also "inf" and "nan", which
    // strtod itself accepts.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Goes through number, so "12.0" also counts as 12, while "12.5" does not. The bound of 1e6 keeps
// the cast to int within range.
std::optional<int> wholeNumber(const std::string& text)
{
    const std::optional<double> v = number(text);
    if (!v || *v != std::floor(*v) || std::abs(*v) > 1e6)
        return std::nullopt;
    return static_cast<int>(*v);
}

// The number right after the first "=" following position `from` (blanks allowed).
std::optional<double> valueAfterEquals(std::string_view line, std::size_t from = 0)
{
    // `from` lets a caller skip an earlier "=" on the same line. With "SCF Done: E(RHF) = -154.1
    // A.U." the default start gives -154.1, as only the first token after the sign is read.
    const std::size_t eq = line.find('=', from);
    if (eq == std::string_view::npos)
        return std::nullopt;
    const std::vector<std::string> t = tokens(line.substr(eq + 1));
    if (t.empty())
        return std::nullopt;
    return number(t[0]);
}

std::string lineText(int line) { return "line " + std::to_string(line); }

// Quotes a piece of the file for a message. The cut to 60 characters comes before the trimming, so
// leading blanks count towards the 60.
std::string quotedText(std::string_view s)
{
    std::string t(s.substr(0, 60));
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back())))
        t.pop_back();
    std::size_t b = 0;
    while (b < t.size() && std::isspace(static_cast<unsigned char>(t[b])))
        ++b;
    return "'" + t.substr(b) + "'";
}

// Thrown by the readers from any depth and caught in parseScanText, or in readScanFile for the
// geometries beside a table. The message carries no path for the file being parsed; readScanFile
// puts it in front.
struct Failure {
    std::string message;
};

// ---------------------------------------------------------------- Gaussian

// An orientation table: "---", two heading lines, "---", then rows "centre Z [type] x y z".
std::vector<ScanAtom> gaussianOrientation(const std::vector<std::string_view>& lines, std::size_t& i)
{
    // `i` enters on the table's title, so the first atom row is five lines further on. It leaves
    // on the closing rule, and the caller's loop then steps past it.
    std::vector<ScanAtom> atoms;
    std::size_t j = i + 5;
    for (; j < lines.size() && !contains(lines[j], "-----"); ++j) {
        const std::vector<std::string> t = tokens(lines[j]);
        if (t.size() < 5)
            throw Failure{lineText(static_cast<int>(j + 1)) + ": expected an atom of the orientation table, found " +
                          quotedText(lines[j])};
        const std::optional<int> z = wholeNumber(t[1]);
        // The coordinates are counted from the end of the row because the type column may be
        // absent: they are the last three tokens in both layouts.
        const auto x = number(t[t.size() - 3]), y = number(t[t.size() - 2]), w = number(t[t.size() - 1]);
        if (!z || !x || !y || !w)
            throw Failure{lineText(static_cast<int>(j + 1)) + ": expected an atom of the orientation table, found " +
                          quotedText(lines[j])};
        // A negative atomic number is stored as 0, so the entry stays in the list and later atoms
        // keep their positions, which the 1-based dihedral atoms refer to.
        atoms.push_back({std::max(*z, 0), {*x, *y, *w}});
    }
    i = j;
    return atoms;
}

// Reads both kinds of Gaussian scan with one loop. In a relaxed scan a point ends at "Optimization
// completed"; in a rigid one nothing marks the end, so a point stays open until the next geometry
// or SCF energy, or the end of the file.
Scan readGaussian(const std::vector<std::string_view>& lines)
{
    Scan scan;
    scan.program = "Gaussian";
    bool relaxed = false;
    // Needs a pass of its own: the main loop must know the kind of scan from its first energy on,
    // but the phrase that tells it comes only after a whole optimization.
    for (const std::string_view line : lines)
        if (contains(line, "Optimization completed") || contains(line, "Optimization stopped")) {
            relaxed = true;
            break;
        }
    scan.format = relaxed ? ScanFormat::GaussianRelaxed : ScanFormat::GaussianRigid;

    // Z-matrix: the atoms that define each dihedral variable.
    std::vector<std::pair<std::string, std::array<int, 4>>> zmatrixDihedrals;
    std::string scannedVariable;
    int scannedVariableLine = 0;

    std::vector<ScanAtom> inputGeometry, standardGeometry, pointGeometry;
    std::optional<double> energy;
    int energyLine = 0;
    int scanPoint = 0; // "on scan point k out of N"
    int errorLine = 0;
    std::string errorText;
    bool normal = false;
    std::vector<int> failed;

    // Stores the open point, if there is one. Clearing the energy makes a second call do nothing,
    // so a rigid point followed by both a new orientation and a new SCF energy is stored once.
    auto closePoint = [&]() {
        if (!energy)
            return;
        ScanPoint p;
        p.energy = *energy;
        p.line = energyLine;
        p.atoms = pointGeometry;
        scan.points.push_back(std::move(p));
        energy.reset();
    };

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const int lineNo = static_cast<int>(i + 1);
        if (scan.program == "Gaussian") {
            // The search stops once a version is found. The last character is cut off, so
            // "Gaussian 16:" is stored as "Gaussian 16".
            for (const char* v : {"Gaussian 03:", "Gaussian 09:", "Gaussian 16:", "Gaussian 98:"})
                if (contains(line, v))
                    scan.program = std::string(v).substr(0, std::strlen(v) - 1);
        }
        if (contains(line, "The following ModRedundant input section has been read")) {
            // Reads ahead to the first blank line without moving `i`. "D 1 2 3 4 S 12 30.0" gives
            // the dihedral 1-2-3-4 and 13 announced points: 12 steps plus the starting point.
            // Lines without an S token are not scans and are passed over.
            for (std::size_t j = i + 1; j < lines.size(); ++j) {
                const std::vector<std::string> t = tokens(lines[j]);
                if (t.empty())
                    break;
                const auto s = std::find_if(t.begin(), t.end(), [](const std::string& w) { return w == "S" || w == "s"; });
                if (s == t.end())
                    continue;
                std::vector<int> atoms;
                std::string kind;
                // Only tokens before the S are looked at, so the step count and step size after it
                // can't be taken for atoms. The letter may be missing; four atoms are then enough.
                for (auto w = t.begin(); w != s; ++w) {
                    if (const std::optional<int> a = wholeNumber(*w))
                        atoms.push_back(*a);
                    else
                        kind = *w;
                }
                const int jNo = static_cast<int>(j + 1);
                if (atoms.size() != 4 || (!kind.empty() && kind != "D" && kind != "d"))
                    throw Failure{lineText(jNo) + ": the ModRedundant scan " + quotedText(lines[j]) +
                                  " is not of a dihedral (four atoms); a torsion needs one"};
                if (scan.dihedral)
                    throw Failure{lineText(jNo) + ": a second scanned coordinate (a two-dimensional scan); a torsion is "
                                                  "one dihedral"};
                scan.dihedral = std::array<int, 4>{atoms[0], atoms[1], atoms[2], atoms[3]};
                if (s + 1 != t.end())
                    if (const std::optional<int> n = wholeNumber(*(s + 1)))
                        scan.announced = *n + 1;
            }
        } else if (contains(line, "Symbolic Z-matrix:")) {
            int atom = 0;
            // A row such as "H 3 r4 2 a4 1 d4" has its reference atoms at tokens 1, 3 and 5 and
            // the dihedral's variable at token 6. For the fourth row this stores d4 with atoms 4,
            // 3, 2, 1.
            for (std::size_t j = i + 1; j < lines.size(); ++j) {
                const std::vector<std::string> t = tokens(lines[j]);
                if (t.empty() || contains(lines[j], "Variables:"))
                    break;
                if (contains(lines[j], "Charge ="))
                    continue;
                // Counts the short rows of the first three atoms too, because the number is the
                // atom's own index in the dihedral.
                ++atom;
                if (t.size() >= 7) {
                    const auto a1 = wholeNumber(t[1]), a2 = wholeNumber(t[3]), a3 = wholeNumber(t[5]);
                    std::string name = t[6];
                    // "-d4" uses the variable d4 with its sign turned, so the sign goes before
                    // names are compared. A plain number in this place is a fixed angle and no
                    // variable, and is not stored.
                    if (!name.empty() && name[0] == '-')
                        name.erase(0, 1);
                    if (a1 && a2 && a3 && !number(name))
                        zmatrixDihedrals.push_back({name, {atom, *a1, *a2, *a3}});
                }
            }
        } else if (scannedVariable.empty()) {
            // Looks for "name value Scan n step", as in "d4 180.0 Scan 12 30.0", which announces
            // 13 points. The first match is kept; whether it names a dihedral is settled after the
            // loop, against the Z-matrix rows.
            const std::vector<std::string> t = tokens(line);
            if (t.size() >= 5 && (t[2] == "Scan" || t[2] == "scan") && number(t[1])) {
                scannedVariable = t[0];
                scannedVariableLine = lineNo;
                if (const std::optional<int> n = wholeNumber(t[3]))
                    scan.announced = *n + 1;
            }
        }
        if (contains(line, "Number of optimizations in scan=")) {
            // This count is taken as printed, without the + 1 of the input lines, and replaces
            // what they announced.
            if (const std::optional<double> n = valueAfterEquals(line))
                scan.announced = static_cast<int>(*n);
        }
        if (contains(line, "Input orientation:") || contains(line, "Z-Matrix orientation:")) {
            // In a rigid scan a new geometry means that the previous point is complete. It can't
            // be closed at its SCF energy, because a correlated energy may still follow and
            // replace it.
            if (!relaxed)
                closePoint();
            inputGeometry = gaussianOrientation(lines, i);
            continue;
        }
        if (contains(line, "Standard orientation:")) {
            if (!relaxed)
                closePoint();
            standardGeometry = gaussianOrientation(lines, i);
            continue;
        }
        if (contains(line, "SCF Done:")) {
            const std::optional<double> e = valueAfterEquals(line);
            if (!e)
                throw Failure{lineText(lineNo) + ": no energy in " + quotedText(line)};
            if (!relaxed)
                closePoint();
            // Each new SCF energy replaces the one before, so a relaxed point ends with the energy
            // of its last optimization step. The geometry is copied here, so it is the one this
            // energy belongs to; the input orientation is preferred and the standard one stands in
            // when there is none.
            energy = e;
            energyLine = lineNo;
            pointGeometry = inputGeometry.empty() ? standardGeometry : inputGeometry;
            continue;
        }
        // A correlated energy after the SCF one: MP2, a double hybrid, CCSD(T).
        std::optional<double> correlated;
        // The search starts at the label because the line has an earlier "=": in "E2 = -0.3 EUMP2
        // = -154.5" the total is -154.5 and -0.3 is only the correction. The blank in " E(" keeps
        // the next test from matching "E2(" in the same way.
        if (contains(line, "EUMP2 ="))
            correlated = valueAfterEquals(line, line.find("EUMP2 ="));
        else if (contains(line, "E2(") && contains(line, " E("))
            correlated = valueAfterEquals(line, line.rfind(" E("));
        else if (contains(line, "CCSD(T)="))
            correlated = valueAfterEquals(line, line.find("CCSD(T)="));
        // Only replaces an energy already open, so the point keeps the geometry taken at its SCF
        // line. When several correlated energies follow, the last one printed stays.
        if (correlated && energy) {
            energy = correlated;
            energyLine = lineNo;
            continue;
        }
        if (contains(line, "on scan point")) {
            // Cut at the phrase, the tokens are "on", "scan", "point", k, so k is at index 3
            // whatever stands before it.
            const std::vector<std::string> t = tokens(line.substr(line.find("on scan point")));
            if (t.size() >= 4)
                if (const std::optional<int> k = wholeNumber(t[3]))
                    scanPoint = *k;
        }
        if (relaxed && contains(line, "Optimization completed")) {
            closePoint();
            // Forgets the orientations, so the next point can't be given this one's geometry if it
            // prints none before its first energy.
            inputGeometry.clear();
            standardGeometry.clear();
        } else if (relaxed && contains(line, "Optimization stopped")) {
            // Without a printed point number, the next one in sequence is used: after 2 stored and
            // 1 failed point this is 4. Resetting the energy below is what leaves the point out.
            failed.push_back(scanPoint > 0 ? scanPoint : static_cast<int>(scan.points.size() + failed.size() + 1));
            scan.warnings.push_back(lineText(lineNo) + ": the optimization of scan point " +
                                    std::to_string(failed.back()) + " stopped without converging; the point is left out");
            energy.reset();
            inputGeometry.clear();
            standardGeometry.clear();
        }
        if (contains(line, "Error termination")) {
            errorLine = lineNo;
            errorText = std::string(line);
        }
        if (contains(line, "Normal termination"))
            normal = true;
    }
    // The last rigid point has nothing after it to close it. In a relaxed scan an energy still
    // open here belongs to an optimization that didn't finish, and is dropped.
    if (!relaxed)
        closePoint();

    // A ModRedundant dihedral takes precedence. Otherwise the variable's name is looked up now
    // that the Z-matrix has been read; if several atoms share the variable, the last of them gives
    // the dihedral.
    if (!scan.dihedral && !scannedVariable.empty()) {
        for (const auto& [name, atoms] : zmatrixDihedrals)
            if (name == scannedVariable)
                scan.dihedral = atoms;
        if (!scan.dihedral)
            throw Failure{lineText(scannedVariableLine) + ": the scanned variable " + scannedVariable +
                          " is not a dihedral of the Z-matrix; a torsion needs one"};
    }
    if (!scan.dihedral)
        throw Failure{"no scanned dihedral found (a ModRedundant line 'D i j k l S n step', or a Z-matrix "
                      "variable with Scan)"};
    if (scan.points.empty())
        throw Failure{relaxed ? std::string("no scan point was completed (no 'Optimization completed')")
                              : std::string("no energy found ('SCF Done')")};
    // Failed points were run, so they count as read and are not reported again as missing. With 13
    // announced, 9 stored and 1 failed, the message says that points 11 to 13 are missing.
    const int read = static_cast<int>(scan.points.size() + failed.size());
    if (scan.announced > read) {
        std::string w = "the file announces " + std::to_string(scan.announced) + " scan points, " +
                        std::to_string(scan.points.size()) + " completed: points " + std::to_string(read + 1) +
                        (read + 1 < scan.announced ? " to " + std::to_string(scan.announced) : std::string()) +
                        " are missing";
        if (errorLine)
            w += " (the run ended at line " + std::to_string(errorLine) + ": " + quotedText(errorText) + ")";
        scan.warnings.push_back(w);
    } else if (errorLine) {
        // At most one warning about the ending is given: missing points come first and carry the
        // error with them, then an error alone, then the lack of a normal ending.
        scan.warnings.push_back("the run ended in an error at line " + std::to_string(errorLine) + ": " + quotedText(errorText));
    } else if (!normal) {
        scan.warnings.push_back("the run has no 'Normal termination': the file may be cut short");
    }
    return scan;
}

// ---------------------------------------------------------------- ORCA

std::vector<ScanAtom> orcaCoordinates(const std::vector<std::string_view>& lines, std::size_t& i)
{
    // Skips the title and the rule under it and reads to the first blank line, where it leaves
    // `i`. DA and X rows are kept with atomic number 0, so that the atoms after them keep their
    // positions.
    std::vector<ScanAtom> atoms;
    std::size_t j = i + 2;
    for (; j < lines.size(); ++j) {
        const std::vector<std::string> t = tokens(lines[j]);
        if (t.empty())
            break;
        const int z = atomicNumber(t[0]);
        const auto x = t.size() == 4 ? number(t[1]) : std::nullopt;
        const auto y = t.size() == 4 ? number(t[2]) : std::nullopt;
        const auto w = t.size() == 4 ? number(t[3]) : std::nullopt;
        if (!x || !y || !w || (z == 0 && t[0] != "DA" && t[0] != "X"))
            throw Failure{lineText(static_cast<int>(j + 1)) + ": expected an atom (symbol and three coordinates), found " +
                          quotedText(lines[j])};
        atoms.push_back({z, {*x, *y, *w}});
    }
    i = j;
    return atoms;
}

// The input as ORCA echoes it: "|  12> text".
std::optional<std::string_view> echoedInput(std::string_view line)
{
    // For "|  12> text" this returns " text", a view into the line. An empty result means an empty
    // input line, while nullopt means that the line isn't an echo.
    if (line.empty() || line[0] != '|')
        return std::nullopt;
    const std::size_t gt = line.find('>');
    if (gt == std::string_view::npos)
        return std::nullopt;
    return line.substr(gt + 1);
}

// Works in blocks: a step's headline opens one, and the next headline or the end of the file
// closes it. Energies and geometries printed outside a block are read but not kept. Within a block
// the last ones printed win, which for a relaxed step are those of the final structure.
Scan readOrca(const std::vector<std::string_view>& lines)
{
    Scan scan;
    scan.program = "ORCA";
    std::string scannedParameter;
    bool inInternal = false;
    int internalAtom = 0;
    std::vector<std::pair<std::string, std::array<int, 4>>> internalDihedrals;
    std::optional<std::array<int, 4>> printedDihedral;

    bool inBlock = false, rigid = false, converged = false, anyRelaxed = false;
    int block = 0, blockLine = 0;
    std::optional<double> energy, angle;
    int energyLine = 0;
    std::vector<ScanAtom> geometry;
    bool normal = false;
    std::vector<int> unconverged;

    // Stores or rejects the open step, then clears its state so that no energy, angle, geometry or
    // convergence carries over to the next. A rigid step needs only an energy; a relaxed one must
    // also have converged.
    auto closeBlock = [&]() {
        if (!inBlock)
            return;
        if (!energy) {
            scan.warnings.push_back("step " + std::to_string(block) + " (line " + std::to_string(blockLine) +
                                    ") has no FINAL SINGLE POINT ENERGY; the point is left out");
        } else if (!rigid && !converged) {
            unconverged.push_back(block);
            scan.warnings.push_back("step " + std::to_string(block) + " (line " + std::to_string(blockLine) +
                                    "): its optimization did not converge; the point is left out");
        } else {
            ScanPoint p;
            p.energy = *energy;
            p.line = energyLine;
            p.angle = angle;
            p.atoms = geometry;
            scan.points.push_back(std::move(p));
        }
        inBlock = false;
        energy.reset();
        angle.reset();
        geometry.clear();
        converged = false;
    };

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const int lineNo = static_cast<int>(i + 1);
        if (const std::optional<std::string_view> input = echoedInput(line)) {
            const std::vector<std::string> t = tokens(*input);
            if (t.empty())
                continue;
            // %geom Scan: "D 4 3 10 11 = -180.0, 180.0, 13" (atoms 0-based)
            if ((t[0] == "D" || t[0] == "d") && t.size() >= 6 && t[5][0] == '=') {
                // ORCA counts atoms from 0 and Scan from 1, so "D 4 3 10 11" becomes 5, 4, 11, 12.
                // Testing only the first character of token 5 also accepts "=-180.0" written
                // without a blank.
                std::array<int, 4> a{};
                bool ok = true;
                for (int k = 0; k < 4; ++k) {
                    const std::optional<int> v = wholeNumber(t[static_cast<std::size_t>(k + 1)]);
                    ok = ok && v.has_value();
                    a[static_cast<std::size_t>(k)] = v.value_or(0) + 1;
                }
                if (ok)
                    scan.dihedral = a;
            } else if ((t[0] == "B" || t[0] == "b" || t[0] == "A" || t[0] == "a") && t.size() >= 4 &&
                       contains(*input, "=") && std::count(input->begin(), input->end(), ',') == 2) {
                // The "=" and the two commas of "start, end, n" tell a scan from other input
                // beginning with the same letter, such as a boron atom's coordinates.
                throw Failure{lineText(lineNo) + ": the scan " + quotedText(*input) +
                              " is of a bond or an angle, not a dihedral; a torsion needs one"};
            } else if (t.size() >= 3 && t[1] == "=" && std::count(input->begin(), input->end(), ',') == 2) {
                // Only the name is kept here. Whether it stands for a dihedral is decided after
                // the loop, from the rows of the internal coordinates.
                scannedParameter = t[0]; // %paras: "D7 = 0.0, 360.0, 12"
            } else if (t[0] == "*" && t.size() >= 2 && (t[1] == "int" || t[1] == "INT")) {
                inInternal = true;
                internalAtom = 0;
            } else if (t[0] == "*int" || t[0] == "*INT") {
                inInternal = true;
                internalAtom = 0;
            } else if (inInternal && t[0] == "*") {
                inInternal = false;
            } else if (inInternal && t.size() >= 7) {
                // In a row like "H 1 2 3 0.96 109.5 {D7}" the reference atoms are tokens 1 to 3
                // and the dihedral is token 6. These atoms already count from 1, so nothing is
                // added. Braces are removed so that "{D7}" matches the parameter's name D7.
                ++internalAtom;
                const auto a1 = wholeNumber(t[1]), a2 = wholeNumber(t[2]), a3 = wholeNumber(t[3]);
                std::string name = t[6];
                name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '{' || c == '}'; }),
                           name.end());
                if (a1 && a2 && a3)
                    internalDihedrals.push_back({name, {internalAtom, *a1, *a2, *a3}});
            }
            // Echoed input never reaches the tests below, so a phrase in the user's own input
            // can't open a step or set an energy.
            continue;
        }
        if (contains(line, "RELAXED SURFACE SCAN STEP") || contains(line, "TRAJECTORY STEP")) {
            // The previous step must be stored before `rigid` and `block` change, because
            // closeBlock reads both.
            closeBlock();
            inBlock = true;
            rigid = contains(line, "TRAJECTORY STEP");
            anyRelaxed = anyRelaxed || !rigid;
            const std::vector<std::string> t = tokens(line);
            // The last whole number on the headline is the step; words and asterisks fail to parse
            // and are skipped.
            for (const std::string& w : t)
                if (const std::optional<int> k = wholeNumber(w))
                    block = *k;
            blockLine = lineNo;
            // The next line states the parameter's value: "Dihedral ( 11, 10, 3, 4) : -180.0" or "D7 : 0.0".
            if (i + 1 < lines.size()) {
                const std::string_view next = lines[i + 1];
                // The last colon is used, since the value follows it. If no number follows, the
                // angle stays empty, closeBlock having cleared it.
                const std::size_t colon = next.rfind(':');
                if (colon != std::string_view::npos) {
                    const std::vector<std::string> v = tokens(next.substr(colon + 1));
                    if (!v.empty())
                        angle = number(v[0]);
                }
            }
            continue;
        }
        if (contains(line, "Dihedral (") && contains(line, "range=")) {
            // "Dihedral ( 11,  10,   3,   4):   range= -180.0 .. 180.0  steps =   13" (0-based)
            const std::size_t open = line.find('('), close = line.find(')');
            std::string inside(line.substr(open + 1, close - open - 1));
            std::replace(inside.begin(), inside.end(), ',', ' ');
            const std::vector<std::string> t = tokens(inside);
            if (t.size() == 4) {
                // This line lists the atoms in the opposite order to the input, so they are stored
                // back to front: (11, 10, 3, 4) becomes 5, 4, 11, 12, the same as from the input
                // line. A dihedral has the same value read from either end, so the turn only makes
                // the two sources agree.
                std::array<int, 4> a{};
                bool ok = true;
                for (int k = 0; k < 4; ++k) {
                    const std::optional<int> v = wholeNumber(t[static_cast<std::size_t>(k)]);
                    ok = ok && v.has_value();
                    a[static_cast<std::size_t>(3 - k)] = v.value_or(0) + 1;
                }
                if (ok)
                    printedDihedral = a;
            }
        }
        if (contains(line, "range=") && contains(line, "steps")) {
            // The search for "=" starts at "steps", because the first one on the line belongs to
            // "range=" and would give -180 instead of 13.
            const std::size_t at = line.find("steps");
            const std::size_t eq = line.find('=', at);
            if (eq != std::string_view::npos)
                if (const std::optional<double> n = valueAfterEquals(line, at))
                    scan.announced = static_cast<int>(*n);
        }
        if (contains(line, "CARTESIAN COORDINATES (ANGSTROEM)")) {
            // Called outside a step too, since it also moves `i` past the table. A malformed row
            // there therefore refuses the file as well.
            std::vector<ScanAtom> atoms = orcaCoordinates(lines, i);
            if (inBlock)
                geometry = std::move(atoms);
            continue;
        }
        if (contains(line, "FINAL SINGLE POINT ENERGY")) {
            const std::vector<std::string> t = tokens(line);
            const std::optional<double> e = t.empty() ? std::nullopt : number(t.back());
            if (!e)
                throw Failure{lineText(lineNo) + ": no energy in " + quotedText(line)};
            if (inBlock) {
                energy = e;
                energyLine = lineNo;
            }
            continue;
        }
        if (contains(line, "HURRAY") || contains(line, "OPTIMIZATION RUN DONE"))
            converged = true;
        if (contains(line, "ORCA TERMINATED NORMALLY"))
            normal = true;
    }
    // No headline follows the last step, so it is closed here, before the points are counted.
    closeBlock();
    scan.format = anyRelaxed ? ScanFormat::OrcaRelaxed : ScanFormat::OrcaRigid;
    // The dihedral is taken from the first source that has one: the %geom input line, then the
    // scanned Z-matrix parameter, then the range line of the output.
    if (!scan.dihedral && !scannedParameter.empty())
        for (const auto& [name, atoms] : internalDihedrals)
            if (name == scannedParameter)
                scan.dihedral = atoms;
    if (!scan.dihedral)
        scan.dihedral = printedDihedral;
    if (!scan.dihedral)
        throw Failure{"no scanned dihedral found (a %geom Scan line 'D i j k l = start, end, n', or a Z-matrix "
                      "parameter scanned in %paras)"};
    if (scan.points.empty())
        throw Failure{"no scan step with an energy found ('RELAXED SURFACE SCAN STEP' or 'TRAJECTORY STEP' blocks "
                      "with a 'FINAL SINGLE POINT ENERGY')"};
    // Steps that didn't converge were still run and have their own warning, so they count here and
    // are not called missing.
    const int read = static_cast<int>(scan.points.size() + unconverged.size());
    if (scan.announced > read)
        scan.warnings.push_back("the file announces " + std::to_string(scan.announced) + " scan steps, " +
                                std::to_string(read) + " were run: steps " + std::to_string(read + 1) +
                                (read + 1 < scan.announced ? " to " + std::to_string(scan.announced) : std::string()) +
                                " are missing");
    else if (!normal)
        scan.warnings.push_back("the run has no 'ORCA TERMINATED NORMALLY': the file may be cut short");
    return scan;
}

// ---------------------------------------------------------------- XYZ

std::optional<double> commentEnergy(std::string_view comment)
{
    // Finds the word in any case: "Step 3 Energy: -154.1" and "energy=-154.1" both give -154.1. If
    // a token follows the word but isn't a number, the answer is nullopt and no other number on
    // the line is tried.
    std::string lower(comment);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::size_t at = lower.find("energy");
    if (at != std::string::npos) {
        std::string rest = lower.substr(at + 6);
        std::replace(rest.begin(), rest.end(), ':', ' ');
        std::replace(rest.begin(), rest.end(), '=', ' ');
        const std::vector<std::string> t = tokens(rest);
        if (!t.empty())
            return number(t[0]);
    }
    // Without the word, a comment is taken as an energy only when it is a single number; among
    // several there is no telling which one is meant.
    const std::vector<std::string> t = tokens(comment);
    if (t.size() == 1)
        return number(t[0]);
    return std::nullopt;
}

// Reads frames until only blank lines or ">" separators remain. With `energiesRequired` false a
// comment without an energy is accepted and the point gets 0.0, for a caller that uses only the
// geometries.
Scan readXyz(const std::vector<std::string_view>& lines, bool energiesRequired)
{
    Scan scan;
    scan.format = ScanFormat::Xyz;
    scan.program = "XYZ";
    std::size_t i = 0;
    int frame = 0;
    while (true) {
        while (i < lines.size() && (tokens(lines[i]).empty() || tokens(lines[i])[0] == ">"))
            ++i;
        if (i >= lines.size())
            break;
        ++frame;
        const std::vector<std::string> head = tokens(lines[i]);
        const std::optional<int> count = head.size() == 1 ? wholeNumber(head[0]) : std::nullopt;
        if (!count || *count < 1)
            throw Failure{lineText(static_cast<int>(i + 1)) + ": expected the number of atoms of frame " +
                          std::to_string(frame) + ", found " + quotedText(lines[i])};
        if (i + 1 >= lines.size())
            throw Failure{lineText(static_cast<int>(i + 2)) + ": the file ends before the comment line of frame " +
                          std::to_string(frame)};
        ScanPoint p;
        // The comment line is the one after the atom count: with `i` 0-based at the count, its
        // 1-based number is i + 2. It may be blank, as it is taken by position.
        p.line = static_cast<int>(i + 2);
        const std::optional<double> e = commentEnergy(lines[i + 1]);
        if (!e && energiesRequired)
            throw Failure{lineText(p.line) + ": no energy in the comment line of frame " + std::to_string(frame) + " (" +
                          quotedText(lines[i + 1]) + ")"};
        p.energy = e.value_or(0.0);
        i += 2;
        for (int a = 0; a < *count; ++a, ++i) {
            if (i >= lines.size())
                throw Failure{lineText(static_cast<int>(i + 1)) + ": the file ends inside frame " + std::to_string(frame) +
                              " (" + std::to_string(*count) + " atoms announced, " + std::to_string(a) + " read)"};
            const std::vector<std::string> t = tokens(lines[i]);
            int z = t.empty() ? 0 : atomicNumber(t[0]);
            // The first column may hold an atomic number instead of a symbol, so "6 0.0 0.0 0.0"
            // is read as carbon. Anything that gives no positive number is refused, dummy atoms
            // included.
            if (!t.empty() && z == 0)
                z = wholeNumber(t[0]).value_or(0);
            const auto x = t.size() >= 4 ? number(t[1]) : std::nullopt;
            const auto y = t.size() >= 4 ? number(t[2]) : std::nullopt;
            const auto w = t.size() >= 4 ? number(t[3]) : std::nullopt;
            if (z <= 0 || !x || !y || !w)
                throw Failure{lineText(static_cast<int>(i + 1)) + ": expected an atom (symbol and three coordinates), found " +
                              quotedText(lines[i])};
            p.atoms.push_back({z, {*x, *y, *w}});
        }
        scan.points.push_back(std::move(p));
    }
    if (scan.points.empty())
        throw Failure{"no frame found"};
    return scan;
}

// Checks only the start of the first frame: a lone whole number, any comment line, then an atom.
// Here the atom must have a symbol, which tells it from a table's row of numbers.
bool looksLikeXyz(const std::vector<std::string_view>& lines)
{
    std::size_t i = 0;
    while (i < lines.size() && tokens(lines[i]).empty())
        ++i;
    if (i + 2 >= lines.size())
        return false;
    const std::vector<std::string> head = tokens(lines[i]);
    if (head.size() != 1 || !wholeNumber(head[0]))
        return false;
    const std::vector<std::string> atom = tokens(lines[i + 2]);
    return atom.size() >= 4 && atomicNumber(atom[0]) > 0 && number(atom[1]) && number(atom[2]) && number(atom[3]);
}

// ---------------------------------------------------------------- tables

bool endsWith(std::string_view s, std::string_view end)
{
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Reads angle and energy from the first two columns. For ORCA's own table the header isn't
// consulted and toWavenumber keeps the value that Scan starts with; for other tables the units
// come from the header or from a guess that is reported as a warning.
Scan readTable(std::string_view text, bool orcaTable)
{
    std::string error;
    const std::optional<ColumnTable> table = parseColumnText(text, error, 20000);
    if (!table)
        throw Failure{error};
    // Also needed by the test below, which would hold for a table with no rows and take its
    // energies as hartree.
    if (table->rows.empty())
        throw Failure{"no point found (one line per point: angle, energy)"};
    Scan scan;
    scan.format = orcaTable ? ScanFormat::OrcaTable : ScanFormat::Columns;
    scan.program = orcaTable ? "ORCA" : "table";
    double angleFactor = 1; // to degrees
    if (!orcaTable) {
        const UnitGuess guess = guessUnits(table->lastHeader);
        // Turns radians into degrees, so an angle of 3.14159 is stored as 180.
        if (guess.x == LengthUnit::Radian)
            angleFactor = 180 / kPiFull;
        else if (guess.x && guess.x != LengthUnit::Degree)
            throw Failure{"the header " + quotedText(table->lastHeader) + " gives the first column in a length unit; a "
                          "torsion's first column is its angle (deg or rad)"};
        // Total electronic energies in hartree are well below -1, while energies above the lowest
        // point are not negative. One row at or above -1 is enough to rule hartree out. The result
        // counts only when the header names no energy unit.
        bool absolute = true;
        for (const auto& row : table->rows)
            absolute = absolute && row[1] < -1;
        if (guess.v) {
            scan.toWavenumber = energyFactor(*guess.v);
        } else if (absolute) {
            scan.toWavenumber = kHartree;
            scan.warnings.push_back("the header names no energy unit; the energies, all below -1, are taken as "
                                    "total energies in hartree");
        } else {
            scan.toWavenumber = 1;
            scan.warnings.push_back("the header names no energy unit; the energies are taken in cm-1");
        }
        if (!guess.x)
            scan.warnings.push_back("the header names no angle unit; the angles are taken in degrees");
    }
    for (std::size_t r = 0; r < table->rows.size(); ++r) {
        ScanPoint p;
        p.angle = table->rows[r][0] * angleFactor;
        p.energy = table->rows[r][1];
        // `lines` runs parallel to `rows` and keeps the file's line number, which differs from the
        // row number when there are headers or blank lines.
        p.line = table->lines[r];
        scan.points.push_back(p);
    }
    return scan;
}

std::string withoutPath(std::string_view s)
{
    const std::size_t slash = s.find_last_of('/');
    return std::string(slash == std::string_view::npos ? s : s.substr(slash + 1));
}

} // namespace

// Takes a symbol in any case, so "CL" and "cl" are both 17. Returns 0 for whatever isn't an
// element symbol, including labels such as "C1"; the readers use this to tell atoms from other
// text.
int atomicNumber(std::string_view symbol)
{
    if (symbol.empty() || symbol.size() > 2 || !std::isalpha(static_cast<unsigned char>(symbol[0])))
        return 0;
    std::string s(symbol);
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    if (s.size() == 2) {
        if (!std::isalpha(static_cast<unsigned char>(s[1])))
            return 0;
        s[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
    }
    // Deuterium and tritium are written with letters of their own but are hydrogen.
    if (s == "D" || s == "T")
        return 1;
    const Isotope* iso = mostAbundantIsotope(s);
    return iso ? iso->z : 0;
}

std::string scanFormatName(ScanFormat format)
{
    switch (format) {
    case ScanFormat::GaussianRelaxed:
        return "Gaussian relaxed scan";
    case ScanFormat::GaussianRigid:
        return "Gaussian rigid scan";
    case ScanFormat::OrcaRelaxed:
        return "ORCA relaxed surface scan";
    case ScanFormat::OrcaRigid:
        return "ORCA rigid scan";
    case ScanFormat::OrcaTable:
        return "ORCA relaxscanact table";
    case ScanFormat::Xyz:
        return "multi-frame XYZ";
    case ScanFormat::Columns:
        // Leaves the switch for the return below, so that every path through the function returns
        // a name.
        break;
    }
    return "two-column table";
}

// On success `error` is left as it was; on failure it holds one sentence without the path. `name`
// is used only to recognise ORCA's table, whose content is plain columns.
std::optional<Scan> parseScanText(std::string_view text, std::string_view name, std::string& error)
{
    try {
        // A UTF-8 byte order mark would otherwise stick to the first token, so an XYZ atom count
        // on the first line wouldn't parse.
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);
        if (endsWith(name, ".relaxscanact.dat") || endsWith(name, "relaxscanact.dat"))
            return readTable(text, true);
        const std::vector<std::string_view> lines = splitLines(text);
        // The order matters: program output is recognised by its phrases first, then XYZ by its
        // shape, and the column table takes whatever is left, so its error is the one shown for an
        // unknown file.
        if (contains(text, "Entering Gaussian System") || contains(text, "Gaussian, Inc."))
            return readGaussian(lines);
        if (contains(text, "O   R   C   A") || contains(text, "RELAXED SURFACE SCAN STEP") ||
            contains(text, "FINAL SINGLE POINT ENERGY"))
            return readOrca(lines);
        if (looksLikeXyz(lines))
            return readXyz(lines, true);
        return readTable(text, false);
    } catch (const Failure& f) {
        error = f.message;
    } catch (const std::bad_alloc&) {
        error = "not enough memory to read it";
    }
    return std::nullopt;
}

namespace {

std::optional<std::string> readWhole(const std::string& path, std::string& error)
{
    // The error_code overloads report trouble through `ec` instead of throwing, and a status that
    // can't be had counts as no such file.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (path.empty() || !std::filesystem::exists(status)) {
        error = path + ": no such file";
        return std::nullopt;
    }
    if (std::filesystem::is_directory(status)) {
        error = path + ": is a folder, not a file";
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // If the size can't be determined, the limit is not applied and reading is still tried.
    if (!ec && size > kMaxScanFileBytes) {
        error = path + ": too large for a scan file (at most 64 MB)";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // A file that can't be opened sets the fail state without reaching the end. An empty file is
    // not an error here: it gives an empty string, which the parser then judges.
    if (!in && !in.eof()) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    return s.str();
}

} // namespace

std::optional<Scan> readScanFile(const std::string& path, std::string& error)
{
    // The messages of readWhole already start with the path, so they are passed on as they are;
    // only those of parseScanText get it added below.
    const std::optional<std::string> text = readWhole(path, error);
    if (!text)
        return std::nullopt;
    std::optional<Scan> scan = parseScanText(*text, withoutPath(path), error);
    if (!scan) {
        error = path + ": " + error;
        return std::nullopt;
    }
    // "a/scan.relaxscanact.dat" is paired with "a/scan.allxyz". The stem makes sense only for a
    // path with that full ending, which is tested before the file is opened.
    if (scan->format == ScanFormat::OrcaTable) {
        // The geometries of ORCA's scan, frame by frame, are in the .allxyz beside the table.
        const std::string stem = path.substr(0, path.size() - std::string(".relaxscanact.dat").size());
        const std::string xyzPath = stem + ".allxyz";
        std::error_code ec;
        if (endsWith(path, ".relaxscanact.dat") && std::filesystem::is_regular_file(xyzPath, ec)) {
            std::string xyzError;
            const std::optional<std::string> xyzText = readWhole(xyzPath, xyzError);
            try {
                if (!xyzText)
                    throw Failure{xyzError};
                // Energies are not required, because those of the table are used.
                const Scan frames = readXyz(splitLines(*xyzText), false);
                // Frames and rows are matched by position alone, so their numbers must be equal.
                // This is checked before the first geometry is copied, so either all points get
                // one or none does.
                if (frames.points.size() != scan->points.size())
                    throw Failure{xyzPath + ": " + std::to_string(frames.points.size()) + " frames for " +
                                  std::to_string(scan->points.size()) + " points of the table"};
                for (std::size_t i = 0; i < frames.points.size(); ++i)
                    scan->points[i].atoms = frames.points[i].atoms;
            } catch (const Failure& f) {
                // The angles and energies of the table stand without geometries, so trouble with
                // the second file costs only a warning. If there is no such file at all, nothing
                // is said.
                scan->warnings.push_back("the geometries are not used: " + f.message);
            }
        }
    }
    return scan;
}

} // namespace quorin
