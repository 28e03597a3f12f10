/*
 * Maps refusals and errors to the words shown to the user. Fixed texts are chosen by a switch over
 * the error, and texts that name a number, a path or a reason are put together on the call. The
 * switches have no default, so compilers can warn about a new enumerator, and a line after each
 * switch supplies a fallback text.
 */
#include "text/messages.h"

#include "text/number_text.h"

namespace quorin {

std::string fitBadLevelText(int v)
{
    return "The level v = " + std::to_string(v) + " in the table is not a number.";
}

std::string fitTooFewLevelsText(int listed)
{
    return "Only " + numberText(listed) + " energy levels available";
}

const char* fitRefusalText(FitRefusal refusal)
{
    switch (refusal) {
    case FitRefusal::NoLevels:
        return kFitNoLevelsText;
    case FitRefusal::NegativeMax:
        return kFitNegativeMaxText;
    }
    // A value outside the enumerators still gets a text, so the caller has no null pointer to
    // handle.
    return kFitNoLevelsText;
}

const char* thermoRefusalText(ThermoRefusal refusal)
{
    switch (refusal) {
    case ThermoRefusal::NoLevels:
        return kThermoNoLevelsText;
    case ThermoRefusal::Temperature:
        return kThermoTemperatureText;
    case ThermoRefusal::TemperatureRange:
        return kThermoOverflowText;
    case ThermoRefusal::LevelCount:
        return kThermoLevelCountText;
    case ThermoRefusal::Symmetry:
        return kThermoSymmetryText;
    }
    // The fallback is the text of TemperatureRange, so a refusal without its own case would read
    // as an overflow.
    return kThermoOverflowText;
}

std::string thermoTooFewLevelsText(int available)
{
    // Same wording as fitTooFewLevelsText but a separate copy; a change to one does not reach the
    // other.
    return "Only " + numberText(available) + " energy levels available";
}

std::string thermoTableOverflowText(double temperature)
{
    return "The functions cannot be evaluated at T = " + numberText(temperature) +
           " K\r\n(a result is out of range).";
}

std::string thermoSaveErrorText(const std::string& path, const std::string& reason)
{
    // The reason is set in brackets with a full stop after them, so it should come without its
    // own.
    return "The table could not be saved to " + path + "\r\n(" + reason + ").\r\nNothing was written.";
}

std::string aboutText()
{
    return std::string("Quorin: bound vibrational levels of one-dimensional potentials") + "\r\n" + "Version 1.01" +
           "\r\n" + "Uses Fourier Grid Hamiltonian method of J. Chem. Phys. 91, 3571 (1989)." + "\r\n" +
           "Quorin is free software under the MIT licence." + "\r\n" +
           "Home: the Quorin source repository, with its README and issue tracker.";
}

// Pairs a title with a text, in that order. Related errors share a title and differ in the text:
// TooFew, TooMany and Fraction all come under kCountTitle.
MessageText runErrorMessage(RunError error)
{
    switch (error) {
    case RunError::OddCount:
        return {kOddTitle, kOddText};
    case RunError::TooFew:
        return {kCountTitle, kTooFewText};
    case RunError::TooMany:
        return {kCountTitle, kTooManyText};
    case RunError::Fraction:
        return {kCountTitle, kFractionText};
    case RunError::Range:
        return {kRangeTitle, kRangeText};
    case RunError::Mass:
        return {kMassTitle, kMassText};
    case RunError::RotationNumber:
        return {kRotationTitle, kRotationNumberText};
    case RunError::RotationOfAngle:
        return {kRotationTitle, kRotationOfAngleText};
    case RunError::RotationNeedsPositiveX:
        return {kRotationTitle, kRotationPositiveXText};
    case RunError::BadFormula:
        return {kFormulaTitle, kFormulaText};
    case RunError::BadList:
        return {kBadDataTitle, kBadDataText};
    case RunError::PotentialNotFinite:
        return {kOverflowTitle, kPotentialOverflowText};
    case RunError::MatrixNotFinite:
        return {kOverflowTitle, kMatrixOverflowText};
    case RunError::NoConvergence:
        return {kTqliTitle, kTqliText};
    case RunError::LevelsNotFinite:
        return {kOverflowTitle, kLevelsOverflowText};
    case RunError::Cancelled:
        return {kCancelledTitle, kCancelledText};
    case RunError::NotEnoughMemory:
        return {kMemoryTitle, kMemoryText};
    }
    return {kOverflowTitle, kLevelsOverflowText};
}


std::string saveImageErrorText(const std::string& path, const std::string& reason)
{
    // Unlike in thermoSaveErrorText, the reason stands on a line of its own with no punctuation
    // added, so it must bring its own full stop.
    return "The image could not be saved as\r\n" + path + "\r\n" + reason +
           "\r\nAn earlier file of that name, if any, is unchanged.";
}

} // namespace quorin
