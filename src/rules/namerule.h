// SPDX-License-Identifier: MIT
// The player's name as the game keeps it, in plain C++: the game makes every name by this
// rule, and the record keeper takes no name that the rule would change.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quinzetta {

// What was typed, as code points (a lone UTF-16 surrogate stands as its own value), made one
// line of bounded length that shows as typed: each line break (LF, CR LF, CR, a Unicode line
// or paragraph separator), tab and other control character becomes a single blank; the
// invisible characters that reorder, join or hide text (bidirectional controls, zero-width
// and other format characters) and lone surrogates go. The result is cut to kNameMaxLength
// UTF-16 units, never in the middle of a character. Letters, accents, apostrophes and spaces
// stay exactly as typed; a name may be empty or all blanks.
std::u32string plainPlayerName(std::u32string_view typed);

// The code points of well-formed UTF-8 (no overlong form, no surrogate, nothing past
// U+10FFFF), or nothing.
std::optional<std::u32string> decodeUtf8(std::string_view bytes);

// True when bytes are a name the game makes: UTF-8 that plainPlayerName() leaves as it is.
bool isPlayerName(std::string_view bytes);

// A name as it is matched when games are read or forgotten, in UTF-8: made plain as above,
// line ends dropped, its letters small (the Latin ones, accented too), every run of blanks
// one blank, none at either end. "  PIA\u200b " and "pia" fold alike.
std::string foldedName(std::string_view bytes);

} // namespace quinzetta
