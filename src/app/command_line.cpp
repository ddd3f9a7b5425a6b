// command_line: the program's arguments read into one job.
#include "command_line.hpp"

#include <utility>

#include "person_name.hpp"
#include "utf8_path.hpp"

namespace tirrow {

namespace {

// Reads the arguments in two passes. The first lifts out the data folder, which both jobs accept.
// The second looks at what is left: nothing means play, a leading --report collects the report's
// options and files, and anything else is an error. The first mistake met ends the reading, so a
// caller gets one whole job or one message, never a half-filled request.
constexpr const char* OPTIONS_LINE =
    "the options are --data-dir DIR and --report [FILE.csv|DIR ...] [--player NAME] "
    "[--from DATE] [--to DATE] [-o OUT.html] [--open]";

// An argument as the error line shows it: a line end or another control
// typed into it (or what draws nothing) written as a code, so that the
// message stays one line and says what was typed.
std::string shown(const std::string& arg) { return spelled_out(arg); }

// `--data-dir DIR` taken out of the arguments wherever it stands before a
// `--`, since it goes with playing and with the report alike.
std::variant<std::vector<std::string>, CommandError> take_data_dir(
    const std::vector<std::string>& args, std::optional<std::filesystem::path>& data_dir) {
    std::vector<std::string> rest;
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (args[k] == "--") {
            // The "--" itself is kept, so that the second pass also sees where options end: in
            // `--report -- --data-dir`, the last word is a file.
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(k), args.end());
            break;
        }
        if (args[k] != "--data-dir") {
            rest.push_back(args[k]);
            continue;
        }
        // Checked before the ++k below, which steps onto the value and so must not run past the
        // end.
        if (k + 1 >= args.size())
            return CommandError{"--data-dir needs the folder to keep the records in"};
        if (data_dir) return CommandError{"only one --data-dir may be given"};
        data_dir = utf8_path(args[++k]);
    }
    return rest;
}

}  // namespace

Command parse_command_line(const std::vector<std::string>& all_args) {
    std::optional<std::filesystem::path> data_dir;
    auto taken = take_data_dir(all_args, data_dir);
    // Settled before the arguments are used, since std::get below throws if the variant holds the
    // error.
    if (auto* error = std::get_if<CommandError>(&taken)) return std::move(*error);
    const auto& args = std::get<std::vector<std::string>>(taken);

    // `--data-dir D` alone also arrives here empty, and plays with that folder.
    if (args.empty()) return PlayCommand{data_dir};
    // --report must come first among what is left: `--data-dir D --report` passes, `--open
    // --report` does not.
    if (args[0] != "--report") {
        return CommandError{"unknown option " + shown(args[0]) + " (" + OPTIONS_LINE + ")"};
    }
    ReportCommand report;
    report.data_dir = data_dir;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (arg == "-o" || arg == "--output") {
            if (k + 1 >= args.size())
                return CommandError{arg + " needs the name of the HTML file to write"};
            // Both spellings fill one field, so `-o a --output b` is refused too.
            if (report.output) return CommandError{"only one " + arg + " may be given"};
            report.output = utf8_path(args[++k]);
        } else if (arg == "--player") {
            if (k + 1 >= args.size()) return CommandError{"--player needs the name of a player"};
            if (report.player) return CommandError{"only one --player may be given"};
            report.player = args[++k];
        } else if (arg == "--from" || arg == "--to") {
            if (k + 1 >= args.size()) return CommandError{arg + " needs a date such as 2026-09-01"};
            // A reference into the report's period, so the checks and the assignment below serve
            // either end.
            auto& end = arg == "--from" ? report.period.from : report.period.to;
            if (end) return CommandError{"only one " + arg + " may be given"};
            end = parse_report_date(args[++k]);
            if (!end) {
                return CommandError{arg + " " + shown(args[k]) +
                                    " is not a date: write it as 2026-09-01 (year-month-day)"};
            }
        } else if (arg == "--open") {
            report.open = true;
        } else if (arg == "--") {
            // Steps past the "--" and uses up the arguments, which ends the outer loop as well.
            for (++k; k < args.size(); ++k) report.files.push_back(utf8_path(args[k]));
        } else if (!arg.empty() && arg[0] == '-') {
            // A lone "-" is refused here too; an empty argument goes on to the files.
            return CommandError{"unknown option " + shown(arg) + " for --report"};
        } else {
            report.files.push_back(utf8_path(arg));
        }
    }
    const auto& [from, to] = report.period;
    // Compared as text, year first, so 2026-09-30 sorts before 2026-10-01. Equal ends pass and
    // leave a single day.
    if (from && to && format_iso(*from) > format_iso(*to)) {
        return CommandError{"--from " + format_iso(*from).substr(0, 10) + " comes after --to " +
                            format_iso(*to).substr(0, 10) + ": the period would hold no day"};
    }
    return report;
}

}  // namespace tirrow
