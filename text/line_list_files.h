#pragma once
// The files of a rovibrational line list: ExoMol's .states, .trans and .pf with a .def.json
// that describes their columns, a HITRAN-style intensity table (csv), the whole list as JSON,
// and the table of E(v, J). Numbers are written with the C locale's point whatever the
// program's locale.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/line_list.h"

namespace quorin {

/// The conventions of a line list, one sentence a line, for file headers and the def file.
std::vector<std::string> lineListConventions(const LineList& list);

/// "%12d %12.6f %6d %7d state v": ID (1-based, the order of list.levels), term value (cm-1),
/// total degeneracy, J, the curve ("lower" or "upper") and v.
void writeExomolStates(std::ostream& out, const LineList& list);
/// "%12d %12d %10.4e %15.6f": upper ID, lower ID, A (s-1), wavenumber (cm-1), by wavenumber.
void writeExomolTrans(std::ostream& out, const LineList& list);
/// "%8.1f %15.4f": T (K), Q(T), one line per temperature.
void writeExomolPf(std::ostream& out, const std::vector<double>& T, const std::vector<double>& Q);
/// The .def.json: the molecule's name as given, the files and their columns, the counts, the
/// conventions.
void writeExomolDef(std::ostream& out, const LineList& list, std::string_view name, double Tmax, std::string_view version);

/// CSV: comment lines "# ..." with the conventions, then the header
/// wavenumber,S,A,E'',g',g'',v',J',v'',J'',branch and one line per line by wavenumber.
void writeLineCsv(std::ostream& out, const LineList& list);

/// The whole list as JSON: units, conventions, T, Q, the levels' and the lines' columns.
void writeLineJson(std::ostream& out, const LineList& list, std::string_view version);

/// E(v, J) as text: one line per level "v J E(v,J) E(v,J)-E(0,0)", then B_v and D_v of J = 0.
std::string levelsTable(const RovibLevels& r);
/// CSV: v,J,E,E-E00 then a blank line and v,B_v,D_v.
std::string levelsCsv(const RovibLevels& r);
/// JSON: "E" an array per J of E(v, J), "B_v", "D_v" per v.
void writeLevelsJson(std::ostream& out, const RovibLevels& r, std::string_view version);

/// The message of a refused or failed line list, one sentence.
std::string lineListErrorText(const LineListError& e);
/// The message of a refused or failed set of E(v, J), one sentence.
std::string rovibErrorText(const RovibError& e);

/// A number in fixed notation with the given places, or scientific with the given mantissa
/// places: locale-independent (std::to_chars), right-aligned in width.
std::string fixedText(double value, int places, int width = 0);
std::string scientificText(double value, int places, int width = 0);

} // namespace quorin
