#pragma once
// The sentences of a formula that cannot be used, for every front end.
#include <optional>
#include <string>

#include "engine/formula.h"

namespace quorin {

/**
 * One sentence, without a closing full stop, for the refusal of a formula: what is wrong and
 * where ("the formula has a syntax error at character 7: ..."), with the nearest parameter
 * name for an unknown name and the nearest function for an unknown function. Characters are
 * counted from 1, a character of several UTF-8 bytes as one. A front end puts the entry in
 * front ("--expr: ...").
 */
std::string formulaErrorSentence(const FormulaError& error, const Formula& formula);

} // namespace quorin

namespace quorin {

/// The sentence of the refusal of a problem's formula (formulaError()), or nothing when the
/// problem's potential is not a formula or its formula is usable on its grid.
std::optional<std::string> problemFormulaSentence(const Problem& problem);

} // namespace quorin

namespace quorin {

/// The window's message text for a problem whose run was refused with RunError::BadFormula:
/// the sentence of problemFormulaSentence() as a message (capital first letter, closing
/// full stop), or the general text kFormulaText when there is none.
std::string formulaMessageText(const Problem& problem);

} // namespace quorin
