#pragma once
// One plain line for a refused or failed run, for the front ends that print rather than show
// a message box (quorin-cli, the Python module).
#include <string>
#include <string_view>

#include "engine/problem.h"
#include "engine/solve.h"

namespace quorin {

/**
 * The sentence for a run the engine refused or could not complete. A refusal of the input
 * says what the input must be ("the number of points must be even"); a failed computation
 * names the error and gives the window's text ("the run failed (no-convergence): Too many
 * iterations"). One line: a front end puts the entry and its value in front
 * ("--points (21): ...").
 * \param[in] maxPoints : the largest N the caller lets the engine take (TooMany names the
 *                        largest even count up to it)
 */
std::string errorSentence(RunError error, double maxPoints = kEngineMaxPoints);

/// The reduced masses a front end that reads numbers from text or a caller takes, amu: from
/// well below an electron's (0.000549) to far above any molecule's. The engine takes any
/// finite mass above 0, but outside these its levels are numbers of no meaning (1e-300 amu
/// gives E0 = -6e291 cm-1).
inline constexpr double kMinReducedMass = 1e-6;
inline constexpr double kMaxReducedMass = 1e6;
/// The refusal of a mass outside them, without the entry: "the reduced mass must be from
/// 1e-6 to 1e6 amu".
inline constexpr const char* kReducedMassRangeText = "the reduced mass must be from 1e-6 to 1e6 amu";

/// A size in bytes for a sentence: "512 kB", "224 MB", "3.2 GB" (powers of 1000).
std::string bytesText(double bytes);

/**
 * The refusal of a run whose solver needs more memory than there is: "the dense solver needs
 * 120.0 GB for 100000 points (the N x N matrix and its transformations, about 12 N^2 bytes) and
 * 15.2 GB of memory is available",
 * or for the iterative solver "needs 2.1 GB for 25 levels of 1000000 points". One line, for a
 * front end to put the entry in front of.
 */
std::string memorySentence(const RunPlan& plan, double availableBytes);

/**
 * The failure of a run on a wall the grid cannot resolve: "V reaches 4.35779e+27 cm-1 at
 * x = 0.05 A, beyond what this grid resolves (V above 2.49e+10 cm-1, a million times the
 * grid's largest kinetic energy above the well's floor): start the grid at xmin = 0.4 A or
 * above". Numbers with 6 significant digits; where moving a grid end does not cure it, the
 * sentence ends by saying the levels cannot be had.
 * \param[in] increasing : the grid runs upwards (xmin is its low-x end)
 * \param[in] unit : the unit x is shown in ("A", or "rad" for an angle)
 */
std::string steepWallSentence(const SteepWall& wall, bool increasing, std::string_view unit = "A");

/// A message written for a message box on one line: each line break ("\r\n") becomes a blank.
std::string oneLine(std::string text);

} // namespace quorin
