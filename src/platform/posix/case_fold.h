#pragma once
// Case folding for registry names: the registry treats "Software", "SOFTWARE" and "software" as one
// name, and so it treats "Ключ" and "КЛЮЧ".

#include <string>
#include <string_view>

namespace platform::posix {

// Maps every UTF-16 code unit to its simple (one-to-one) upper case. Letters of the Latin, Greek,
// Cyrillic and Armenian alphabets and full-width Latin letters are folded, as Windows' upcase table
// folds them; other code units, surrogates included, stay as they are, so the fold never changes the
// length and two names are equal after folding exactly when the registry takes them for one.
std::u16string FoldCase(std::u16string_view name);

}  // namespace platform::posix
