// SPDX-License-Identifier: MIT
#include "protocol/protocol.h"

#include "partite/gamelog.h"
#include "records/fields.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace quinzetta::keeper {

#ifndef QUINZETTA_REGISTRO_GROUP
// The fallback name, taken only when the build defines no group of its own.
#define QUINZETTA_REGISTRO_GROUP "quinzetta-registro"
#endif

namespace {
const char* registroGroupName = QUINZETTA_REGISTRO_GROUP;
} // namespace

const char* registroGroup() {
    return registroGroupName;
}

// Keeps the pointer, not a copy: the string must live as long as registroGroup() may be called, as
// a literal does.
void setRegistroGroup(const char* group) {
    registroGroupName = group;
}

std::string readRequest() {
    return std::string(1, kRead);
}

// With neither login nor name the request is the kind byte alone. With either one, the separator
// is always written, so that the parser can tell an empty login from an absent one.
std::string clockStartedRequest(std::string_view login, std::string_view name) {
    std::string request(1, kClockStarted);
    if (!login.empty() || !name.empty()) {
        // A login over the limit is left out whole rather than cut, since a cut one could be
        // somebody else's. The separator still follows, so the name is still read as the name.
        request += login.size() <= kLoginLimit ? login : std::string_view();
        request += '\0';
        request += name;
    }
    return request;
}

std::string answerRequest(int factor, bool right, long long answerMs, std::string_view typed) {
    std::string request(1, kAnswer);
    // One byte in two's complement: a factor of -1 goes as 0xFF, and the parser's cast through
    // int8_t gives -1 back.
    request += char(std::int8_t(factor));
    request += char(right ? 1 : 0);
    // Clamped before narrowing: a negative time goes as 0, and one past 0x7fffffff ms (about 24.8
    // days) goes as that maximum instead of wrapping.
    const auto ms = static_cast<std::int32_t>(std::clamp(answerMs, 0LL, 0x7fffffffLL));
    request.append(reinterpret_cast<const char*>(&ms), sizeof ms);
    // Cut here because parseAnswerRequest refuses a longer text, and the whole answer would be
    // lost with it. The limit counts bytes.
    request.append(typed.substr(0, GameLog::kTypedLimit));
    return request;
}

std::string gameEndedRequest(GameEnd how) {
    // The braces make a string of these two characters. With parentheses the first would be taken
    // as a count, giving 69 copies of how, 'E' being 69.
    return std::string{kGameEnded, char(how)};
}

std::string saveRequest(int score, std::string_view name) {
    std::string request(1, kSave);
    const auto value = static_cast<std::int32_t>(score);
    // The integer goes in the machine's own byte order and is copied back the same way, so both
    // ends must share it.
    request.append(reinterpret_cast<const char*>(&value), sizeof value);
    // The name goes whole: past RecordFiles::kNameLimit bytes, parseSaveRequest refuses the
    // request.
    request.append(name);
    return request;
}

namespace {

// The 32-bit fields that follow the kind byte.
template <size_t count> void readFields(std::string_view bytes, std::int32_t (&fields)[count]) {
    // Copied rather than read through a cast pointer, as the fields start at offset 1, unaligned
    // for an int32. Nothing is measured here: the caller must first have checked for 1 + 4 × count
    // bytes.
    std::memcpy(fields, bytes.data() + 1, sizeof fields);
}

} // namespace

std::optional<SaveRequest> parseSaveRequest(std::string_view bytes) {
    constexpr size_t kHeader = 1 + sizeof(std::int32_t);
    // The size is tested before the kind, so bytes[0] is read only when there is one. An empty
    // name passes: five bytes are enough.
    if (bytes.size() < kHeader || bytes.size() > kHeader + RecordFiles::kNameLimit ||
        bytes[0] != kSave)
        return std::nullopt;
    // An array of one, because readFields takes its count from the array's type.
    std::int32_t score[1] = {};
    readFields(bytes, score);
    return SaveRequest{score[0], bytes.substr(kHeader)};
}

std::optional<ClockStartedRequest> parseClockStartedRequest(std::string_view bytes) {
    if (bytes.empty() || bytes[0] != kClockStarted)
        return std::nullopt;
    const std::string_view player = bytes.substr(1);
    const size_t split = player.find('\0');
    // Without a separator the whole rest is the name, so a lone kind byte gives both empty. With
    // one, the first '\0' splits: a login cannot hold that byte, a name can.
    if (split == std::string_view::npos)
        return ClockStartedRequest{{}, player};
    return ClockStartedRequest{player.substr(0, split), player.substr(split + 1)};
}

std::optional<AnswerRequest> parseAnswerRequest(std::string_view bytes) {
    constexpr size_t kHeader = 1 + 2 + sizeof(std::int32_t);
    if (bytes.size() < kHeader || bytes.size() > kHeader + GameLog::kTypedLimit ||
        bytes[0] != kAnswer)
        return std::nullopt;
    AnswerRequest answer;
    answer.factor = std::int8_t(bytes[1]);
    answer.right = bytes[2];
    // The time sits at offset 3, after the two single bytes, so readFields, which starts at offset
    // 1, does not fit here.
    std::memcpy(&answer.answerMs, bytes.data() + 3, sizeof answer.answerMs);
    answer.typed = bytes.substr(kHeader);
    return answer;
}

std::optional<char> parseGameEndedRequest(std::string_view bytes) {
    // Exactly two bytes. Whether the second is a GameEnd is left to the caller.
    if (bytes.size() != 2 || bytes[0] != kGameEnded)
        return std::nullopt;
    return bytes[1];
}

std::optional<RegistroRequest> parseRegistroRequest(std::string_view bytes) {
    if (bytes.size() != 1 + 3 * sizeof(std::int32_t) || bytes[0] != kRegistro)
        return std::nullopt;
    std::int32_t fields[3] = {};
    readFields(bytes, fields);
    return RegistroRequest{fields[0], fields[1], fields[2]};
}

std::optional<ChildPageRequest> parseChildPageRequest(std::string_view bytes) {
    constexpr size_t kHeader = 1 + 2 * sizeof(std::int32_t);
    // Unlike a save, this needs a name: nine bytes, the header alone, are refused, and ten are the
    // shortest request.
    if (bytes.size() <= kHeader || bytes.size() > kHeader + RecordFiles::kNameLimit ||
        bytes[0] != kChildPage)
        return std::nullopt;
    std::int32_t fields[2] = {};
    readFields(bytes, fields);
    return ChildPageRequest{fields[0], fields[1], bytes.substr(kHeader)};
}

std::optional<std::string_view> parseForgetChildRequest(std::string_view bytes) {
    if (bytes.size() <= 1 || bytes.size() > 1 + RecordFiles::kNameLimit || bytes[0] != kForgetChild)
        return std::nullopt;
    return bytes.substr(1);
}

// The two sizes in the header are what separates the score from the name, so either may hold any
// byte. A score of 3 bytes and a name of 5 follow the header as 8 bytes, split after the third.
std::string recordReply(SaveOutcome outcome, RecordError error, const StoredPair& stored) {
    ReplyHeader header;
    header.outcome = static_cast<std::uint8_t>(outcome);
    header.problem = static_cast<std::uint8_t>(error.problem);
    header.error = error.error;
    header.scoreSize = static_cast<std::uint32_t>(stored.score.size());
    header.nameSize = static_cast<std::uint32_t>(stored.name.size());
    std::string reply(reinterpret_cast<const char*>(&header), sizeof header);
    reply += stored.score;
    reply += stored.name;
    return reply;
}

std::string readReply(const RecordRead& read) {
    // A read saves nothing, so Failed only fills the outcome's place; what a read tells is in its
    // error and its stored pair.
    return recordReply(SaveOutcome::Failed, read.error, read.stored);
}

std::optional<KeeperReply> parseReply(std::string_view bytes) {
    ReplyHeader header;
    if (bytes.size() < sizeof header)
        return std::nullopt;
    std::memcpy(&header, bytes.data(), sizeof header);
    bytes.remove_prefix(sizeof header);
    // The enum bytes are checked before they are cast below, so a SaveOutcome valued above Pending
    // is refused until this bound moves. The sum is made in size_t, where two 32-bit sizes do not
    // wrap on a 64-bit machine, and must match exactly: missing or extra bytes refuse the reply.
    if (header.outcome > static_cast<std::uint8_t>(SaveOutcome::Pending) ||
        header.problem > static_cast<std::uint8_t>(kLastRecordProblem) ||
        header.scoreSize > RecordFiles::kReadLimit || header.nameSize > RecordFiles::kReadLimit ||
        bytes.size() != size_t(header.scoreSize) + header.nameSize)
        return std::nullopt;
    KeeperReply reply;
    reply.outcome = static_cast<SaveOutcome>(header.outcome);
    reply.error = {static_cast<RecordProblem>(header.problem), header.error};
    reply.stored.score = std::string(bytes.substr(0, header.scoreSize));
    reply.stored.name = std::string(bytes.substr(header.scoreSize));
    return reply;
}

namespace {

// Heads both il registro's page and a child's page. The reserved bytes fill what would otherwise
// be padding, so that the bytes sent are all set.
struct RegistroHeader {
    std::uint8_t status = 0;
    std::uint8_t reserved[3] = {};
    std::uint32_t pages = 0;
};

} // namespace

std::string registroRequest(long long fromDay, long long toDay, int page) {
    std::string request(1, kRegistro);
    // The order is part of the format, and childPageRequest counts on the page coming last.
    for (const long long value : {fromDay, toDay, static_cast<long long>(page)}) {
        const auto field =
            static_cast<std::int32_t>(std::clamp(value, -0x7fffffffLL, 0x7fffffffLL));
        request.append(reinterpret_cast<const char*>(&field), sizeof field);
    }
    return request;
}

std::string forgetChildRequest(std::string_view name) {
    return std::string(1, kForgetChild) + std::string(name.substr(0, RecordFiles::kNameLimit));
}

namespace {

// Reads a registro reply's header into header, then gives each line's fields to each, which
// says whether it takes them: false for a reply that is not one.
template <typename Each>
bool readRegistroReply(std::string_view bytes, RegistroHeader& header, const Each& each) {
    if (bytes.size() < sizeof header)
        return false;
    std::memcpy(&header, bytes.data(), sizeof header);
    bytes.remove_prefix(sizeof header);
    // Checked before the callers cast: the status to its enum, and pages to an int, which holds no
    // more than this.
    if (header.status > static_cast<std::uint8_t>(RegistroStatus::NotKept) ||
        header.pages > 0x7fffffffu)
        return false;
    // Each line must end in a newline, so a reply cut in mid-line is refused; no lines at all is a
    // valid, empty page. On a refusal, earlier lines have already been given to each, so the
    // caller must drop what it gathered.
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        if (end == std::string_view::npos || !each(fieldsOf(bytes.substr(0, end))))
            return false;
        bytes.remove_prefix(end + 1);
    }
    return true;
}

} // namespace

std::string childPageRequest(long long fromDay, long long toDay, std::string_view name) {
    // Borrows the registro request for its clamped days, then changes the kind and cuts 13 bytes
    // to 9, which drops the page number.
    std::string request = registroRequest(fromDay, toDay, 0);
    request[0] = kChildPage;
    request.resize(1 + 2 * sizeof(std::int32_t));
    return request + std::string(name.substr(0, RecordFiles::kNameLimit));
}

std::string childPageReply(const ChildPageReply& reply) {
    RegistroHeader header;
    header.status = static_cast<std::uint8_t>(reply.status);
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (const GameSummary::PlayedGame& game : reply.page.games)
        bytes += "G\t" + std::to_string(game.started) + '\t' + std::to_string(game.seconds) + '\t' +
                 game.how + '\t' + std::to_string(game.right) + '\t' + std::to_string(game.wrong) +
                 '\n';
    for (const GameSummary::FactTime& time : reply.page.times)
        bytes += "T\t" + std::to_string(time.factor) + '\t' + std::to_string(time.medianMs) + '\t' +
                 std::to_string(time.answers) + '\n';
    return bytes;
}

std::optional<ChildPageReply> parseChildPageReply(std::string_view bytes) {
    ChildPageReply reply;
    RegistroHeader header;
    const bool read =
        readRegistroReply(bytes, header, [&reply](const std::vector<std::string_view>& field) {
            std::vector<long long> number;
            // number[i - 1] holds field[i]. A game's how, field 3, is no number and gets a 0 to
            // keep the later places; a field that does not read as a number becomes -1, which the
            // checks below refuse.
            for (size_t i = 1; i < field.size(); ++i)
                number.push_back(field[0] == "G" && i == 3 ? 0
                                                           : fieldNumber(field[i]).value_or(-1));
            // The field count comes first, as it is what guarantees that number[0] to number[4]
            // exist.
            if (field.size() == 6 && field[0] == "G" && field[3].size() == 1 &&
                isGameEnd(field[3][0]) && number[0] >= 0 && number[1] >= 0 && number[3] >= 0 &&
                number[4] >= 0) {
                reply.page.games.push_back(
                    {number[0], number[1], field[3][0], int(number[3]), int(number[4])});
                return true;
            }
            if (field.size() == 4 && field[0] == "T" && number[0] >= 0 && number[0] <= 9 &&
                number[1] >= 0 && number[2] >= 0) {
                reply.page.times.push_back({int(number[0]), number[1], number[2]});
                return true;
            }
            return false;
        });
    if (!read)
        return std::nullopt;
    reply.status = static_cast<RegistroStatus>(header.status);
    return reply;
}

std::string registroReply(const RegistroPage& page) {
    RegistroHeader header;
    header.status = static_cast<std::uint8_t>(page.status);
    // The header's field is unsigned: -1 would go as 4294967295, which readRegistroReply refuses.
    header.pages = std::uint32_t(std::max(page.pages, 0));
    std::string reply(reinterpret_cast<const char*>(&header), sizeof header);
    for (const GameSummary::Row& row : page.rows)
        reply += escapedField(row.folded) + '\t' + escapedField(row.name) + '\t' +
                 escapedField(row.logins) + '\t' + std::to_string(row.factor) + '\t' +
                 std::to_string(row.asked) + '\t' + std::to_string(row.right) + '\n';
    return reply;
}

std::optional<RegistroPage> parseRegistroReply(std::string_view bytes) {
    RegistroPage page;
    RegistroHeader header;
    const bool read =
        readRegistroReply(bytes, header, [&page](const std::vector<std::string_view>& field) {
            if (field.size() != 6)
                return false;
            GameSummary::Row row;
            const std::optional<std::string> folded = unescapedField(field[0]);
            const std::optional<std::string> name = unescapedField(field[1]);
            const std::optional<std::string> logins = unescapedField(field[2]);
            const long long factor = fieldNumber(field[3]).value_or(-1);
            row.asked = fieldNumber(field[4]).value_or(-1);
            row.right = fieldNumber(field[5]).value_or(-1);
            // An unreadable asked needs no test of its own: it is -1, and any right from 0 up is
            // more than that. So 9 right of 12 passes, and 0 right of an unreadable count does
            // not.
            if (!folded || !name || !logins || factor < 0 || factor > 9 || row.right < 0 ||
                row.right > row.asked)
                return false;
            row.folded = *folded;
            row.name = *name;
            row.logins = *logins;
            row.factor = int(factor);
            page.rows.push_back(std::move(row));
            return true;
        });
    // One bad line refuses the whole page, and the rows gathered before it go with it.
    if (!read)
        return std::nullopt;
    page.status = static_cast<RegistroStatus>(header.status);
    page.pages = int(header.pages);
    return page;
}

} // namespace quinzetta::keeper
