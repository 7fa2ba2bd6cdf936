// SPDX-License-Identifier: MIT
#include "records/fields.h"

#include <charconv>

namespace quinzetta {

// Writes and reads the text lines of tab-separated files. Escaping leaves no tab or line feed
// inside a field, which is why a line can be split on tabs first and its fields unescaped or read
// as numbers afterwards. Both readers refuse a malformed field instead of returning part of it.
std::string escapedField(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '%') {
            constexpr char kHex[] = "0123456789ABCDEF";
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> unescapedField(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        // An escape needs two digits after the sign: "%4" at the end is refused, while "%41" gives
        // 'A'.
        if (i + 2 >= text.size())
            return std::nullopt;
        auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        if (error != std::errc() || end != text.data() + i + 3)
            return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

std::optional<long long> fieldNumber(std::string_view text) {
    long long value = 0;
    // Stopping before the end, as in "12x", counts as failure, and so does an empty field.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

} // namespace quinzetta
