// SPDX-License-Identifier: MIT
// The lines of the keeper's own files (the record's history, the games played): fields split
// by tabs, a line ended by a line feed, and within a field the tabs, line ends, the other
// control characters and '%' written as %XX.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quinzetta {

std::string escapedField(std::string_view text);
// The text a field was written from; nothing for a field no writer makes.
std::optional<std::string> unescapedField(std::string_view text);
// A field's whole text as a decimal number; nothing when it is not one.
std::optional<long long> fieldNumber(std::string_view text);
// A line's fields, its line end left out.
std::vector<std::string_view> fieldsOf(std::string_view line);

} // namespace quinzetta
