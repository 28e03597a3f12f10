#pragma once
// Dihedral scans as quantum-chemistry programs write them, read into one form: the points in
// the file's order, each with its energy, the angle the file states (if any) and the geometry
// (if any), and the scanned dihedral's atoms.
//
// Formats, recognised by their content:
// - Gaussian 03/09/16 output of an opt=modredundant dihedral scan (relaxed: the geometry and
//   energy of each point are those of its last optimisation step before "Optimization
//   completed"), or of a rigid Scan of a Z-matrix variable (one point per energy). The energy
//   of a step is its SCF energy unless a correlated one follows (MP2, a double hybrid's
//   E(B2PLYPD3) = ..., CCSD(T)), which is then taken.
// - ORCA output of a relaxed surface scan ("RELAXED SURFACE SCAN STEP" blocks, the last "FINAL
//   SINGLE POINT ENERGY" and "CARTESIAN COORDINATES (ANGSTROEM)" of each) or of a rigid
//   parameter scan ("TRAJECTORY STEP" blocks).
// - ORCA's .relaxscanact.dat table (angle in degrees, energy in hartree); the geometries are
//   taken from the .allxyz beside it when there is one.
// - Multi-frame XYZ files with an energy in each comment line ("energy: -11.39",
//   "Energy -1.55e+02", or the comment line being one number), hartree.
// - Two-column tables (angle, energy) as the column reader reads them; the units from the
//   header ("deg"/"rad", "hartree", "kJ/mol", ...).
//
// Every refusal names the file's line; problems that leave the scan usable (points missing
// or failed, a run that ended in error) are warnings, each naming the points and lines.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin {

enum class ScanFormat { GaussianRelaxed, GaussianRigid, OrcaRelaxed, OrcaRigid, OrcaTable, Xyz, Columns };

/// One atom of a scan geometry: atomic number (0 for a dummy atom) and position in angstrom.
struct ScanAtom {
    int z = 0;
    std::array<double, 3> r{};
};

/// One point of the scan.
struct ScanPoint {
    double energy = 0;            ///< in the scan's energy unit (Scan::toWavenumber)
    std::optional<double> angle;  ///< the dihedral the file states, degrees
    std::vector<ScanAtom> atoms;  ///< the geometry (file order), empty when the file gives none
    int line = 0;                 ///< 1-based line of the file that gives the energy
};

/// A scan as read.
struct Scan {
    ScanFormat format = ScanFormat::Columns;
    std::string program;                        ///< "Gaussian 16", "ORCA", "XYZ", "table"
    std::optional<std::array<int, 4>> dihedral; ///< the scanned dihedral's atoms, 1-based
    std::vector<ScanPoint> points;              ///< in file order
    int announced = 0;                          ///< points the file announces (0: not said)
    double toWavenumber = 219474.63;            ///< cm-1 per energy unit of the points
    std::vector<std::string> warnings;          ///< one sentence each, naming points and lines
};

/// Name of a format for texts: "Gaussian relaxed scan", "ORCA rigid scan", ...
std::string scanFormatName(ScanFormat format);

/**
 * Reads the text of a scan file.
 * \param[in] name : the file's name (its ending tells a .relaxscanact.dat table)
 * \param[out] error : on failure one sentence naming the line, e.g. "line 136: the
 *                     ModRedundant scan is of a bond, not a dihedral"
 */
std::optional<Scan> parseScanText(std::string_view text, std::string_view name, std::string& error);

/**
 * Reads the scan file at path (at most 64 MB), and for a .relaxscanact.dat the .allxyz beside
 * it. Never throws.
 * \param[out] error : on failure one sentence that starts with the path
 */
std::optional<Scan> readScanFile(const std::string& path, std::string& error);

/// Atomic number of an element symbol in any case ("C", "cl", "CL"), 0 when unknown.
int atomicNumber(std::string_view symbol);

} // namespace quorin
