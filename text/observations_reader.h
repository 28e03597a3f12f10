#pragma once
// Observed levels and lines for the fit of a potential, as tables of text:
//   levels: v J E uncertainty                         (4 columns)
//   lines:  v' J' v'' J'' wavenumber uncertainty      (6 columns)
// cm-1 throughout; numbers separated by blanks, TABs or commas; header lines before the first
// datum (lines that do not begin with a number) and "#" comment lines anywhere; every datum line
// of a file has the same number of columns.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/potential_fit.h"

namespace quorin {

/// Largest data file read: 16 MB.
inline constexpr std::size_t kMaxObservationsBytes = 16u << 20;

/**
 * Reads observations from text. v and J are whole numbers of 0 or more; the uncertainty is
 * above 0. Observation::line is the file line of each datum.
 * \param[out] error : one sentence, "line N: ...", naming what is wrong
 * \returns the data in file order, or nothing with error set
 */
std::optional<std::vector<Observation>> parseObservations(std::string_view text, std::string& error);

/// The same from a file; error names the file.
std::optional<std::vector<Observation>> readObservationsFile(const std::string& path, std::string& error);

/// One sentence for a refusal or failure of fitPotential(), naming the parameter, the datum's
/// line and level or the run's error.
std::string potentialFitErrorText(const PotentialFitError& e);

/// "v=3 J=10" or "v'=3 J'=10 - v''=1 J''=9".
std::string observationLabel(const Observation& o);

} // namespace quorin
