// Fuzz target: the CSV rows of the sessions file.
//
// Any fields become one row that a strict CSV reader (RFC 4180) splits back
// into exactly those fields, ended by CR LF. A whole session row, with any
// game key, language, status and counts, reads back as its twelve values.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "shared_session_logger.hpp"

using namespace tirrow;

namespace {

[[noreturn]] void fail(const char* what, const std::string& row) {
    std::fprintf(stderr, "csv_row_fuzzer: %s\n%s\n", what, row.c_str());
    std::abort();
}

// Splits one row ended by CR LF; nothing when the text is no such row.
std::optional<std::vector<std::string>> read_row(const std::string& text) {
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return std::nullopt;
    const std::size_t end = text.size() - 2;
    std::vector<std::string> fields(1);
    std::size_t i = 0;
    while (true) {
        std::string& field = fields.back();
        if (i < end && text[i] == '"') {
            for (++i;; ++i) {
                if (i >= end) return std::nullopt;  // no closing quote
                if (text[i] == '"') {
                    if (i + 1 < end && text[i + 1] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    field += text[i];
                }
            }
        } else {
            for (; i < end && text[i] != ','; ++i) {
                if (text[i] == '"' || text[i] == '\r' || text[i] == '\n') return std::nullopt;
                field += text[i];
            }
        }
        if (i == end) return fields;
        if (text[i] != ',') return std::nullopt;  // text after a closing quote
        ++i;
        fields.emplace_back();
    }
}

void any_row(FuzzedDataProvider& in) {
    std::vector<std::string> fields(in.ConsumeIntegralInRange<std::size_t>(1, 16));
    for (std::string& f : fields) f = in.ConsumeRandomLengthString(40);
    const std::string row = csv_row(fields);
    const auto read = read_row(row);
    if (!read) fail("the row does not read as CSV", row);
    if (*read != fields) fail("the row reads back as other fields", row);
}

void session_row(FuzzedDataProvider& in) {
    const std::string game = in.ConsumeRandomLengthString(40);
    const std::string language = in.ConsumeRandomLengthString(16);
    const std::string status = in.ConsumeRandomLengthString(16);
    const auto minutes = std::chrono::minutes(in.ConsumeIntegralInRange<int>(0, 100000));
    const int second = in.ConsumeIntegralInRange<int>(0, 59);
    int readings = 0;
    // A folder that cannot be made, so the row is kept rather than written.
    SessionLogger logger(game, std::filesystem::path("/dev/null/sessions"), [&] {
        ClockReading r;
        r.wall = {2025, 3, 14, 9, 5, second, 0};
        r.monotonic = readings++ == 0 ? std::chrono::steady_clock::duration{} : minutes;
        return r;
    });
    try {
        logger.start(language);
    } catch (const SessionFileError&) {
    }
    SessionCounts& c = logger.counts;
    std::vector<std::string> counts;
    for (long long* count : {&c.levels_cleared, &c.correct_actions, &c.wrong_actions, &c.hints_used,
                             &c.restarts, &c.score}) {
        *count = in.ConsumeIntegral<long long>();
        counts.push_back(std::to_string(*count));
    }
    try {
        logger.finish(status);
        fail("a row written into a folder that cannot be made", "");
    } catch (const SessionFileError&) {
    }
    if (logger.unsaved_rows().size() != 1) fail("no row kept for an open session", "");
    const std::string row = logger.unsaved_rows().front();
    const auto read = read_row(row);
    if (!read || read->size() != 12) fail("a session row without twelve fields", row);
    const std::vector<std::string>& f = *read;
    if (f[0] != game || f[1] != status || f[5] != language) fail("a text field changed", row);
    if (f[4] != std::to_string(std::chrono::duration_cast<std::chrono::seconds>(minutes).count())) {
        fail("the duration changed", row);
    }
    for (std::size_t i = 0; i < 6; ++i) {
        if (f[6 + i] != counts[i]) fail("a count changed", row);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool()) {
        any_row(in);
    } else {
        session_row(in);
    }
    return 0;
}
