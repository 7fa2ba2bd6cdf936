// SPDX-License-Identifier: MIT
#include "rules/namerule.h"

#include "rules/limits.h"

namespace quinzetta {

namespace {

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029;
}

bool isSurrogate(char32_t c) {
    return c >= 0xd800 && c <= 0xdfff;
}

// What draws as nothing, in one table. Bidirectional controls and the format characters
// (Unicode's category Cf) that join, hide or mark text without showing themselves go; the
// other default-ignorable code points, the fillers that draw as an empty space, the blank
// Braille pattern and every white space but the blank become a blank, so that a name that
// looks empty is seen to be blank.
enum class Unseen { No, Dropped, Blank };

Unseen unseen(char32_t c) {
    struct Range {
        char32_t first, last;
        Unseen becomes;
    };
    constexpr Unseen D = Unseen::Dropped;
    constexpr Unseen B = Unseen::Blank;
    static constexpr Range kUnseen[] = {
        {0x00a0, 0x00a0, B},   {0x00ad, 0x00ad, D},   {0x034f, 0x034f, B},   {0x0600, 0x0605, D},
        {0x061c, 0x061c, D},   {0x06dd, 0x06dd, D},   {0x070f, 0x070f, D},   {0x0890, 0x0891, D},
        {0x08e2, 0x08e2, D},   {0x115f, 0x1160, B},   {0x1680, 0x1680, B},   {0x17b4, 0x17b5, B},
        {0x180b, 0x180d, B},   {0x180e, 0x180e, D},   {0x180f, 0x180f, B},   {0x2000, 0x200a, B},
        {0x200b, 0x200f, D},   {0x202a, 0x202e, D},   {0x202f, 0x202f, B},   {0x205f, 0x205f, B},
        {0x2060, 0x2064, D},   {0x2065, 0x2065, B},   {0x2066, 0x206f, D},   {0x2800, 0x2800, B},
        {0x3000, 0x3000, B},   {0x3164, 0x3164, B},   {0xfe00, 0xfe0f, B},   {0xfeff, 0xfeff, D},
        {0xffa0, 0xffa0, B},   {0xfff0, 0xfff8, B},   {0xfff9, 0xfffb, D},   {0x110bd, 0x110bd, D},
        {0x110cd, 0x110cd, D}, {0x13430, 0x1343f, D}, {0x1bca0, 0x1bca3, D}, {0x1d173, 0x1d17a, D},
        {0xe0000, 0xe0000, B}, {0xe0001, 0xe0001, D}, {0xe0002, 0xe001f, B}, {0xe0020, 0xe007f, D},
        {0xe0080, 0xe0fff, B},
    };
    for (const Range& range : kUnseen) {
        if (c >= range.first && c <= range.last)
            return range.becomes;
    }
    return Unseen::No;
}

int utf16Units(char32_t c) {
    return c > 0xffff ? 2 : 1;
}

} // namespace

std::u32string plainPlayerName(std::u32string_view typed) {
    std::u32string name;
    int units = 0;
    for (size_t i = 0; i < typed.size(); ++i) {
        char32_t c = typed[i];
        if (c == U'\r' && i + 1 < typed.size() && typed[i + 1] == U'\n')
            continue; // CR LF is one line break: the LF makes the blank
        const Unseen seen = unseen(c);
        if (isSurrogate(c) || seen == Unseen::Dropped)
            continue;
        if (isControl(c) || seen == Unseen::Blank)
            c = U' ';
        if (units + utf16Units(c) > kNameMaxLength)
            break;
        units += utf16Units(c);
        name += c;
    }
    return name;
}

std::optional<std::u32string> decodeUtf8(std::string_view bytes) {
    std::u32string decoded;
    for (size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        size_t length = 1;
        char32_t code = byte;
        if (byte >= 0x80) {
            if ((byte & 0xe0) == 0xc0) {
                length = 2;
                code = byte & 0x1f;
            } else if ((byte & 0xf0) == 0xe0) {
                length = 3;
                code = byte & 0x0f;
            } else if ((byte & 0xf8) == 0xf0) {
                length = 4;
                code = byte & 0x07;
            } else {
                return std::nullopt;
            }
            if (i + length > bytes.size())
                return std::nullopt;
            for (size_t k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(bytes[i + k]);
                if ((next & 0xc0) != 0x80)
                    return std::nullopt;
                code = (code << 6) | (next & 0x3f);
            }
            constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
            if (code < kSmallest[length] || code > 0x10ffff || isSurrogate(code))
                return std::nullopt;
        }
        decoded += code;
        i += length;
    }
    return decoded;
}

namespace {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3f));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

char32_t small(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xc0 && c <= 0xde && c != 0xd7))
        return c + 0x20;
    if (c >= 0x100 && c <= 0x17f && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
        c != 0x17f) {
        // Latin Extended-A: capitals and small letters by pairs, the capital first, but for
        // the stretch from L with a stroke to N with a caron, where the capital is odd.
        const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17e);
        if (oddCapitals ? (c % 2 == 1) : (c % 2 == 0))
            return c + 1;
    }
    return c;
}

} // namespace

std::string foldedName(std::string_view bytes) {
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r'))
        bytes.remove_suffix(1);
    const std::optional<std::u32string> decoded = decodeUtf8(bytes);
    if (!decoded)
        return std::string(bytes);
    std::string folded;
    bool blank = false;
    for (const char32_t c : plainPlayerName(*decoded)) {
        if (c == U' ') {
            blank = !folded.empty();
            continue;
        }
        if (blank)
            folded += ' ';
        blank = false;
        appendUtf8(folded, small(c));
    }
    return folded;
}

bool isPlayerName(std::string_view bytes) {
    if (bytes.size() > size_t(kNameMaxBytes))
        return false;
    const std::optional<std::u32string> name = decodeUtf8(bytes);
    return name && plainPlayerName(*name) == *name;
}

} // namespace quinzetta
