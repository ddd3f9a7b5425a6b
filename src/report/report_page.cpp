// report_page: the figures as the JSON the renderer reads, and the one
// self-contained HTML page that holds it with the renderer and its library.
//
// [SECTION] THE FIGURES AS JSON
// [SECTION] THE PAGE
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json_text.hpp"
#include "report_parts.hpp"
#include "unicode_text.hpp"
#include "utf8_path.hpp"

namespace tirrow {

using report_parts::accuracy;
using report_parts::read_file;

// ---------------------------------------------------------------------------
// [SECTION] THE FIGURES AS JSON
// ---------------------------------------------------------------------------

namespace {

// Turns finished report figures into JSON and writes that JSON into one HTML page with its style
// sheet and scripts. The section, overview and file lists are each built as Json, report_top
// gathers them under one object, and script_safe dumps that object into text that can stand inside
// a script element. report_json gives the whole report as one text, while report_json_parts keeps
// the first section in the head and puts the later ones into texts of their own. report_html takes
// either form and writes it between the assets from load_report_assets. Percentages and averages
// are rounded here to one decimal, so 66.666 becomes 66.7.
double one_decimal(double value) { return std::round(value * 10.0) / 10.0; }

Json date_json(const std::optional<LocalDateTime>& t) { return t ? Json(korean_date(*t)) : Json(); }

// A median answer time in milliseconds, or null: never 0 for "unknown".
Json ms_json(const std::optional<long long>& ms) { return ms ? Json(*ms) : Json(); }

// Each kind of question (4, 6 and 9 pictures) of a side of the first games
// beside the last.
Json kinds_json(const std::array<KindFigures, 3>& kinds) {
    Json::Array items;
    for (const KindFigures& kind : kinds) {
        const auto answers = static_cast<long long>(kind.answers);
        const auto correct = static_cast<long long>(kind.correct);
        // Without answers the accuracy is null, because accuracy() would give 0 and that would
        // read as every answer being wrong.
        items.emplace_back(Json::Object{
            {"cells", kind.cells},
            {"answers", answers},
            {"correct", correct},
            {"accuracy", answers > 0 ? Json(one_decimal(accuracy(correct, answers))) : Json()},
            {"medianMs", ms_json(kind.median_ms)},
        });
    }
    return Json(std::move(items));
}

// A side of the first games beside the last: each game, and all of them
// together (accuracy over their picks, the average level and time).
Json side_json(const std::vector<SessionRow>& games, const std::array<KindFigures, 3>& kinds) {
    // The accuracy is worked out from the summed picks, not from the games' own percentages. Games
    // of 9 right in 10 and 10 right in 30 give 19 of 40, which is 47.5, where the mean of 90 and
    // 33.3 would be 61.7.
    Json::Array each;
    long long correct = 0, picks = 0, seconds = 0, levels = 0;
    for (const SessionRow& row : games) {
        each.emplace_back(Json::Object{
            {"date", korean_date(row.started_at)},
            {"time", clock_time(row.started_at)},
            {"accuracy", one_decimal(accuracy(row.correct, row.picks()))},
            {"level", level_reached(row.picks())},
            {"duration", korean_duration(row.duration_seconds)},
        });
        correct += row.correct;
        picks += row.picks();
        seconds += row.duration_seconds;
        levels += level_reached(row.picks());
    }
    // Signed, like the sums it divides. Adding half the count first rounds the average time to the
    // nearest second: 101 seconds over 3 games is (101 + 1) / 3 = 34, where plain division would
    // give 33.
    const auto count = static_cast<long long>(games.size());
    // With no games the averages are 0 and the checks on count keep the divisions from being
    // reached.
    return Json(Json::Object{
        {"games", Json(std::move(each))},
        {"kinds", kinds_json(kinds)},
        {"accuracy", one_decimal(accuracy(correct, picks))},
        {"averageLevel", count ? one_decimal(static_cast<double>(levels) / count) : 0.0},
        {"averageTime", korean_duration(count ? (seconds + count / 2) / count : 0)},
    });
}

Json calendar_json(const std::vector<CalendarMonth>& months) {
    Json::Array items;
    for (const CalendarMonth& m : months) {
        Json::Array played;
        // Each played day is a pair of the day and its number of games, so [5, 2] stands for two
        // games on day 5.
        for (const auto& [day, games] : m.played)
            played.emplace_back(Json::Array{day, static_cast<long long>(games)});
        items.emplace_back(Json::Object{
            {"label", std::to_string(m.year) + "년 " + std::to_string(m.month) + "월"},
            {"year", m.year},
            {"month", m.month},
            {"firstWeekday", m.first_weekday},
            {"days", m.days},
            {"periodDays", Json(Json::Array{m.period_first, m.period_last})},
            {"played", Json(std::move(played))},
        });
    }
    return Json(std::move(items));
}

Json skipped_lines_json(const std::vector<SkippedLine>& lines) {
    Json::Array items;
    for (const SkippedLine& skipped : lines) {
        items.emplace_back(Json::Object{
            {"line", static_cast<long long>(skipped.line)},
            {"reason", skipped.reason},
        });
    }
    return Json(std::move(items));
}

Json summary_json(const ReportSection& s) {
    return Json(Json::Object{
        {"games", static_cast<long long>(s.games)},
        {"completed", static_cast<long long>(s.completed)},
        {"totalSeconds", s.total_seconds},
        {"totalTime", korean_duration(s.total_seconds)},
        {"days", static_cast<long long>(s.days)},
        {"firstDay", date_json(s.first_day)},
        {"lastDay", date_json(s.last_day)},
        {"trendGames", static_cast<long long>(s.trend_games)},
        {"firstAccuracy", s.trend_games ? Json(one_decimal(s.first_accuracy)) : Json()},
        {"latestAccuracy", s.trend_games ? Json(one_decimal(s.latest_accuracy)) : Json()},
        {"timedGames", static_cast<long long>(s.timed_games)},
    });
}

// The page's script writes the dates, times and words from these numbers:
// a day as its number from 1970-01-01, a time as its minute of the day.
long long day_of(const LocalDateTime& t) { return days_from_civil(t.year, t.month, t.day); }
long long minute_of(const LocalDateTime& t) { return t.hour * 60LL + t.minute; }

// The two usual results as 1 and 0; any other is kept as it was written.
Json status_json(const std::string& status) {
    if (status == "completed") return Json(1);
    if (status == "stopped") return Json(0);
    return Json(status);
}

// One array of numbers a game, in the order of "gameColumns": a file of many
// thousand games stays small and quick to read.
Json games_json(const std::vector<SessionRow>& newest_first) {
    Json::Array games;
    games.reserve(newest_first.size());
    for (const SessionRow& row : newest_first) {
        games.emplace_back(Json::Array{
            day_of(row.started_at),
            minute_of(row.started_at),
            row.duration_seconds,
            status_json(row.status),
            row.correct,
            row.wrong,
            ms_json(row.median_ms),
        });
    }
    return Json(std::move(games));
}

// One array a point, in the order of "pointColumns".
Json points_json(const std::vector<ChartPoint>& chart) {
    Json::Array points;
    points.reserve(chart.size());
    for (const ChartPoint& p : chart) {
        points.emplace_back(Json::Array{
            day_of(p.at),
            minute_of(p.at),
            static_cast<long long>(p.games),
            p.picks > 0 ? Json(one_decimal(accuracy(p.correct, p.picks))) : Json(),
            p.level,
            p.completed ? 1 : 0,
            ms_json(p.median_ms),
        });
    }
    return Json(std::move(points));
}

// One array a bar, in the order of "barColumns": its first day, the day after
// its last, and its minutes.
Json bars_json(const std::vector<TimeBar>& chart) {
    Json::Array bars;
    bars.reserve(chart.size());
    for (const TimeBar& b : chart) {
        bars.emplace_back(Json::Array{
            day_of(b.start),
            day_of(b.end),
            one_decimal(static_cast<double>(b.seconds) / 60.0),
        });
    }
    return Json(std::move(bars));
}

Json section_json(const ReportSection& s) {
    // A page leaves the answers of each kind out for someone with older games only.
    const auto has_accuracy = [](const KindFigures& kind) { return kind.answers > 0; };
    const bool timed = std::any_of(s.first_kinds.begin(), s.first_kinds.end(), has_accuracy) ||
                       std::any_of(s.last_kinds.begin(), s.last_kinds.end(), has_accuracy);

    Json::Object top = {
        {"name", s.name},
        {"player", s.player},
        {"skipped", static_cast<long long>(s.skipped)},
        {"skippedLines", skipped_lines_json(s.skipped_lines)},
        {"summary", summary_json(s)},
        {"gameColumns",
         Json(Json::Array{"day", "minute", "seconds", "status", "correct", "wrong", "medianMs"})},
        {"games", games_json(s.newest_first)},
        {"pointUnit", s.point_unit},
        {"pointYears", s.point_years},
        {"pointColumns",
         Json(Json::Array{"day", "minute", "games", "accuracy", "level", "completed", "medianMs"})},
        {"points", points_json(s.points)},
        {"barUnit", s.bar_unit},
        {"barYears", s.bar_years},
        {"barColumns", Json(Json::Array{"start", "end", "minutes"})},
        {"bars", bars_json(s.bars)},
        {"calendar", calendar_json(s.calendar)},
        {"calendarLeftOut", static_cast<long long>(s.calendar_left_out)},
        {"firstLast", Json(Json::Object{
                          {"games", static_cast<long long>(s.first_games.size())},
                          {"first", side_json(s.first_games, s.first_kinds)},
                          {"last", side_json(s.last_games, s.last_kinds)},
                          {"timed", timed},
                      })},
    };
    if (s.files > 0) {
        top.emplace_back("devices", static_cast<long long>(s.devices));
        top.emplace_back("files", static_cast<long long>(s.files));
    }
    if (!s.joined.empty()) {
        Json::Array joined;
        for (const std::string& place : s.joined) joined.emplace_back(place);
        top.emplace_back("joined", Json(std::move(joined)));
    }
    return Json(std::move(top));
}

Json overview_json(const std::vector<OverviewRow>& rows) {
    Json::Array items;
    for (const OverviewRow& row : rows) {
        // Minutes are rounded to whole ones, halves upwards: 90 seconds give 2 and 89 give 1.
        // Dividing by 60.0 keeps the fraction that llround needs.
        Json::Object item = {
            {"name", row.name},
            {"games", static_cast<long long>(row.games)},
            {"days", static_cast<long long>(row.days)},
            {"lastDay", date_json(row.last_day)},
            {"totalMinutes", static_cast<long long>(std::llround(row.total_seconds / 60.0))},
            {"recentMinutes", static_cast<long long>(std::llround(row.recent_seconds / 60.0))},
            {"trendGames", static_cast<long long>(row.trend_games)},
            {"firstAccuracy", row.trend_games ? Json(one_decimal(row.first_accuracy)) : Json()},
            {"latestAccuracy", row.trend_games ? Json(one_decimal(row.latest_accuracy)) : Json()},
        };
        // The same condition as in section_json, so both places show or omit the two keys by the
        // same rule.
        if (row.files > 0) {
            item.emplace_back("devices", static_cast<long long>(row.devices));
            item.emplace_back("files", static_cast<long long>(row.files));
        }
        items.emplace_back(std::move(item));
    }
    return Json(std::move(items));
}

Json files_read_json(const std::vector<FileRead>& files) {
    Json::Array items;
    for (const FileRead& read : files) {
        Json::Object item{
            {"file", read.file},
            {"player", read.player},
            {"device", read.device},
            {"games", static_cast<long long>(read.games)},
            {"repeated", static_cast<long long>(read.repeated)},
            {"unreadable", read.unreadable},
        };
        if (read.answers) {
            item.emplace_back("answers", true);
            item.emplace_back("skipped", static_cast<long long>(read.skipped));
            item.emplace_back("skippedLines", skipped_lines_json(read.skipped_lines));
        }
        if (!read.not_read.empty()) item.emplace_back("notRead", read.not_read);
        items.emplace_back(std::move(item));
    }
    return Json(std::move(items));
}

}  // namespace

namespace {

// Outside strings JSON has no <, > or &, so every one is inside a string,
// where its escape reads back as the same character.
std::string script_safe(const Json& json) {
    const std::string text = json.dump_compact();
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<': out += "\\u003c"; break;
            case '>': out += "\\u003e"; break;
            case '&': out += "\\u0026"; break;
            default: out += c;
        }
    }
    return out;
}

// The report's top object around the sections given.
Json report_top(Json::Array sections, const LocalDateTime& made_at,
                const std::vector<OverviewRow>& overview, const std::vector<FileRead>& files_read,
                const ReportPeriod& period) {
    Json::Object top = {{"madeAt", korean_date(made_at) + " " + clock_time(made_at)}};
    // A report over the whole time has no "period" key at all. With a period, an open end is null.
    if (!period.whole()) {
        const auto date = [](const std::optional<LocalDateTime>& day) {
            // The first ten characters of an ISO date and time are the date, YYYY-MM-DD.
            return day ? Json(format_iso(*day).substr(0, 10)) : Json();
        };
        top.emplace_back("period", Json(Json::Object{
                                       {"from", date(period.from)},
                                       {"to", date(period.to)},
                                       {"text", period_text(period)},
                                   }));
    }
    if (!overview.empty()) top.emplace_back("overview", overview_json(overview));
    // Written even when there are no sections, unlike the overview and the list of files, which
    // are left out when empty.
    top.emplace_back("sections", Json(std::move(sections)));
    if (!files_read.empty()) top.emplace_back("filesRead", files_read_json(files_read));
    return Json(std::move(top));
}

}  // namespace

// Every section is written in full here, in the order given, and the result is already escaped for
// report_html.
std::string report_json(const std::vector<ReportSection>& sections, const LocalDateTime& made_at,
                        const std::vector<OverviewRow>& overview,
                        const std::vector<FileRead>& files_read, const ReportPeriod& period) {
    Json::Array items;
    for (const ReportSection& section : sections) items.push_back(section_json(section));
    return script_safe(report_top(std::move(items), made_at, overview, files_read, period));
}

// Splits the report so that the head stays small however many sections follow. With three
// sections, the head holds the first in full and titles with "part" 1 and 2, and `more` holds the
// second and third.
ReportJsonParts report_json_parts(const std::vector<ReportSection>& sections,
                                  const LocalDateTime& made_at,
                                  const std::vector<OverviewRow>& overview,
                                  const std::vector<FileRead>& files_read,
                                  const ReportPeriod& period) {
    ReportJsonParts parts;
    Json::Array items;
    for (std::size_t k = 0; k < sections.size(); ++k) {
        if (k == 0) {
            items.push_back(section_json(sections[k]));
            continue;
        }
        // Until its part is read, a section is its title.
        items.emplace_back(Json::Object{
            {"name", sections[k].name},
            {"player", sections[k].player},
            {"part", static_cast<long long>(k)},
        });
        // Section k lands at more[k - 1], so "part" counts the later texts from 1. Each is escaped
        // by itself because each gets its own script element.
        parts.more.push_back(script_safe(section_json(sections[k])));
    }
    parts.head = script_safe(report_top(std::move(items), made_at, overview, files_read, period));
    return parts;
}

// ---------------------------------------------------------------------------
// [SECTION] THE PAGE
// ---------------------------------------------------------------------------

ReportAssets load_report_assets(const std::filesystem::path& dir) {
    const auto file = [&](std::string_view name) { return read_file(dir / utf8_path(name)); };
    ReportAssets assets;
    assets.css = file("report.css");
    for (const std::string_view name : REPORT_SCRIPT_FILES) assets.scripts.push_back(file(name));
    return assets;
}

std::string inline_script_text(std::string_view text) {
    // Only "</script" (or "</style") and "<!--" can end or confuse a script or
    // style element early. In the library's code they can stand only inside
    // strings, expressions and comments, where "<\/" and "<\!--" mean the same.
    std::string out;
    // The result is at least this long, and one byte longer for each sequence that is changed.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Every "</" is changed, whatever name follows, so "a</b" becomes "a<\/b". The extra step
        // of i passes the slash, and the loop's own step passes the "<".
        if (text[i] == '<' && i + 1 < text.size() && text[i + 1] == '/') {
            out += "<\\/";
            ++i;
        } else if (text.substr(i, 4) == "<!--") {
            out += "<\\!--";
            // Together with the loop's step this passes all four characters of "<!--". Near the
            // end of the text substr gives a shorter piece, which cannot match.
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of the \uXXXX escape at json[at], or -1.
long escaped_unit(std::string_view json, std::size_t at) {
    if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u') return -1;
    long unit = 0;
    for (std::size_t k = at + 2; k < at + 6; ++k) {
        const int digit = hex_digit(json[k]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

}  // namespace

// The report's JSON as the page carries it: every letter past ASCII as its
// UTF-8 bytes rather than an escape (three bytes for a Hangul syllable
// where its escape takes six). Kept as escapes: <, > and & (never
// raw inside the script element), the controls, U+2028 and U+2029 (line
// ends to an older script reader) and a surrogate without its pair.
std::string page_json_text(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size();) {
        if (json[i] != '\\') {
            out += json[i++];
            continue;
        }
        const long unit = escaped_unit(json, i);
        if (unit < 0) {
            // Any other escape (\\ among them) stays as it is, both characters.
            out.append(json.substr(i, 2));
            i += 2;
            continue;
        }
        char32_t cp = static_cast<char32_t>(unit);
        std::size_t length = 6;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const long low = escaped_unit(json, i + 6);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                     (static_cast<char32_t>(low) - 0xDC00);
                length = 12;
            }
        }
        const bool kept =
            cp < 0xA0 || cp == 0x2028 || cp == 0x2029 || (cp >= 0xD800 && cp <= 0xDFFF);
        if (kept) {
            out.append(json.substr(i, 6));
            i += 6;
        } else {
            out += encode_utf8(std::u32string_view(&cp, 1));
            i += length;
        }
    }
    return out;
}

// The text must already be escaped as report_json does it, for it goes into the page unchanged.
// With no further parts, the page gets no closing partsRead call.
std::string report_html(const std::string& json, const ReportAssets& assets) {
    return report_html(ReportJsonParts{json, {}}, assets);
}

std::string report_html(const ReportJsonParts& parts, const ReportAssets& assets) {
    const std::string& json = parts.head;
    std::size_t size = json.size() + assets.css.size() + 600000;
    for (const std::string& part : parts.more) size += part.size() + 80;
    std::string html;
    html.reserve(size);
    html +=
        "<!doctype html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        // Nothing may be fetched: the page is whole as it stands.
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "script-src 'unsafe-inline'; style-src 'unsafe-inline'\">\n"
        "<title>Tirrow \xEA\xB8\xB0\xEB\xA1\x9D "
        "\xEB\xB3\xB4\xEA\xB3\xA0\xEC\x84\x9C</title>\n<style>\n";
    html += inline_script_text(assets.css);
    html += "\n</style>\n</head>\n<body>\n<main id=\"report\" class=\"tirrow-report\"></main>\n";
    html += "<script type=\"application/json\" id=\"tirrow-report-data\">";
    html += page_json_text(json);
    html += "</script>\n";
    for (const std::string& script : assets.scripts) {
        html += "<script>\n";
        html += inline_script_text(script);
        html += "\n</script>\n";
    }
    // The other sections come after the renderer: the browser shows the first
    // while it still reads them.
    for (const std::string& part : parts.more) {
        html += "<script type=\"application/json\" class=\"tirrow-report-part\">";
        html += page_json_text(part);
        html += "</script>\n";
    }
    if (!parts.more.empty())
        html += "<script>window.TirrowReport && window.TirrowReport.partsRead();</script>\n";
    html += "</body>\n</html>\n";
    return html;
}

}  // namespace tirrow
