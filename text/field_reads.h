#pragma once
// What the window says of a field it read by its leading number: "1,5" runs as 1, "37244x" as
// 37244 and an empty field as 0, and the status bar tells the user so, one sentence a field.
#include <string>

namespace quorin {

/**
 * The sentence for a field whose text is not wholly one number (blanks around it allowed),
 * e.g. `De: "1,5" was read as 1.`: the field's caption as shown, its text in double quotes and
 * the value the run used (leadingNumber) in the default number text. Empty when the text is one
 * number.
 */
std::string fieldReadSentence(const std::string& caption, const std::string& text);

} // namespace quorin
