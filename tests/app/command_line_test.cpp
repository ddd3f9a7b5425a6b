// The program's command line: no arguments play, --report names a whole job,
// and a mistake is named in one line.
#include "command_line.hpp"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace tirrow {
namespace {

// Each argument list goes through parse_command_line, which answers with one of three
// alternatives: PlayCommand, ReportCommand or CommandError. The alternative is asserted before
// std::get reads it, since std::get throws on the wrong one.
TEST(CommandLine, OptionsAndMistakes) {
    EXPECT_TRUE(std::holds_alternative<PlayCommand>(parse_command_line({})));

    const Command plain = parse_command_line({"--report"});
    ASSERT_TRUE(std::holds_alternative<ReportCommand>(plain));
    // A bare --report is a complete command: no files is a valid request and not a mistake.
    EXPECT_TRUE(std::get<ReportCommand>(plain).files.empty());
    EXPECT_FALSE(std::get<ReportCommand>(plain).output);
    EXPECT_FALSE(std::get<ReportCommand>(plain).open);

    const Command full =
        parse_command_line({"--report", "a.csv", "-o", "out.html", "b.csv", "--open"});
    ASSERT_TRUE(std::holds_alternative<ReportCommand>(full));
    const auto& report = std::get<ReportCommand>(full);
    // Files are collected in the order typed, even with options between them. The word after -o is
    // its value, so out.html must not turn up here.
    EXPECT_EQ(report.files, (std::vector<fs::path>{"a.csv", "b.csv"}));
    EXPECT_EQ(report.output, fs::path("out.html"));
    EXPECT_TRUE(report.open);
    EXPECT_FALSE(report.player);

    const Command one = parse_command_line({"--report", "--player", "김영희", "--open"});
    ASSERT_TRUE(std::holds_alternative<ReportCommand>(one));
    EXPECT_EQ(std::get<ReportCommand>(one).player, "김영희");
    // The name after --player belongs to the option and is not taken for a file.
    EXPECT_TRUE(std::get<ReportCommand>(one).files.empty());
    // One person's games across a centre's folders.
    const Command across = parse_command_line({"--report", "센터", "--player", "김영희"});
    ASSERT_TRUE(std::holds_alternative<ReportCommand>(across));
    EXPECT_EQ(std::get<ReportCommand>(across).player, "김영희");
    EXPECT_EQ(std::get<ReportCommand>(across).files, (std::vector<fs::path>{"센터"}));

    // --data-dir goes with playing and with the report, wherever it stands.
    struct DataDirCase {
        std::vector<std::string> args;
        bool report;
        std::optional<fs::path> data_dir;
    };
    // No --data-dir and an empty one are different results: nullopt against a path that is present
    // but empty. Comparing the optionals keeps the two apart.
    const DataDirCase data_dir_cases[] = {
        {{}, false, std::nullopt},
        {{"--data-dir", "D:/OneDrive/Tirrow기록/태블릿1"}, false, "D:/OneDrive/Tirrow기록/태블릿1"},
        {{"--data-dir", ""}, false, ""},  // said when the folder is chosen, and the game plays
        {{"--report", "--data-dir", "d"}, true, "d"},
        {{"--data-dir", "d", "--report", "a.csv"}, true, "d"},
        {{"--report", "--", "--data-dir", "d"}, true, std::nullopt},  // after --: files
    };
    for (const DataDirCase& c : data_dir_cases) {
        const Command command = parse_command_line(c.args);
        // Adds the argument list to any failure below, as the checks themselves do not show which
        // case was running.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // A failed ASSERT leaves the whole test, so the cases after it do not run; the EXPECT
        // checks let the loop go on.
        ASSERT_EQ(std::holds_alternative<ReportCommand>(command), c.report);
        if (c.report) {
            EXPECT_EQ(std::get<ReportCommand>(command).data_dir, c.data_dir);
        } else {
            ASSERT_TRUE(std::holds_alternative<PlayCommand>(command));
            EXPECT_EQ(std::get<PlayCommand>(command).data_dir, c.data_dir);
        }
    }
    // The table's last case shows only that no folder was set. This shows where the words went:
    // after -- both the option's name and its value count as files.
    EXPECT_EQ(
        std::get<ReportCommand>(parse_command_line({"--report", "--", "--data-dir", "d"})).files,
        (std::vector<fs::path>{"--data-dir", "d"}));

    // A period in every form of --report; an end left out is open.
    struct PeriodCase {
        std::vector<std::string> args;
        std::optional<std::string> from, to;
    };
    // The period is read before or after files and other options. Equal ends are accepted, as they
    // still hold one day.
    const PeriodCase period_cases[] = {
        {{"--report", "--from", "2026-09-01", "--to", "2026-11-30"}, "2026-09-01", "2026-11-30"},
        {{"--report", "--to", "2026-11-30", "센터"}, std::nullopt, "2026-11-30"},
        {{"--report", "a.csv", "--from", "2026-09-01", "-o", "o.html"}, "2026-09-01", std::nullopt},
        {{"--report", "--player", "김영희", "--from", "2026-09-01", "--to", "2026-09-01"},
         "2026-09-01",
         "2026-09-01"},
        {{"--report"}, std::nullopt, std::nullopt},
    };
    for (const PeriodCase& c : period_cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Command command = parse_command_line(c.args);
        ASSERT_TRUE(std::holds_alternative<ReportCommand>(command));
        const ReportPeriod& period = std::get<ReportCommand>(command).period;
        // Keeps the first ten characters of the ISO text, such as 2026-09-01. The time of day is
        // cut off, so these checks do not fix the hour at which an end of the period falls.
        const auto day = [](const std::optional<LocalDateTime>& date) {
            return date ? std::optional<std::string>(format_iso(*date).substr(0, 10))
                        : std::nullopt;
        };
        EXPECT_EQ(day(period.from), c.from);
        EXPECT_EQ(day(period.to), c.to);
    }

    // A wrong date, or a period that would hold no day, is said in one line
    // that names what was typed.
    const std::pair<std::vector<std::string>, std::string> wrong_periods[] = {
        {{"--report", "--from", "2026-13-01"}, "2026-13-01"},
        {{"--report", "--to", "2026-02-30"}, "2026-02-30"},
        {{"--report", "--from", "9/1/2026"}, "9/1/2026"},
        {{"--report", "--from", "2026-11-01", "--to", "2026-10-31"}, "2026-11-01"},
        {{"--report", "--from"}, "--from"},
        {{"--report", "--from", "2026-09-01", "--from", "2026-09-02"}, "--from"},
        // What was typed is shown with its line ends and controls as codes.
        {{"--report", "--from", "\n"}, "--from [U+000A]"},
        {{"--report", "--to", "2026-09-01\r\n--open"}, "2026-09-01[U+000D][U+000A]--open"},
        {{"--report", "--bogus\n"}, "--bogus[U+000A]"},
        {{"--x\x1b[2J"}, "--x[U+001B][2J"},
    };
    // Each case pairs an argument list with a piece of text its message must contain. For the
    // reversed period that piece is the start date, 2026-11-01.
    for (const auto& [args, named] : wrong_periods) {
        const Command command = parse_command_line(args);
        ASSERT_TRUE(std::holds_alternative<CommandError>(command)) << args.back();
        const std::string& message = std::get<CommandError>(command).message;
        EXPECT_NE(message.find(named), std::string::npos) << message;
        // The message must hold no raw line feed, carriage return or escape. The argument
        // "--bogus\n" has to appear as --bogus[U+000A], which keeps the message on one line and
        // control codes out of the terminal.
        EXPECT_EQ(message.find_first_of("\n\r\x1b"), std::string::npos) << message;
    }

    // The first element spells out its type because the list's type is deduced from it; bare inner
    // braces give none. The cases cover unknown options, missing values, options given twice, and
    // files, --player or --from without --report. The last one shows that a good option does not
    // hide a later mistake.
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{"--bogus"},
                                                  {"a.csv"},
                                                  {"--report", "-o"},
                                                  {"--report", "--bogus"},
                                                  {"--report", "-o", "a.html", "-o", "b.html"},
                                                  {"--report", "--player"},
                                                  {"--report", "--player", "a", "--player", "b"},
                                                  {"--player", "a"},
                                                  {"--from", "2026-09-01"},
                                                  {"--data-dir"},
                                                  {"--report", "--data-dir"},
                                                  {"--data-dir", "a", "--data-dir", "b"},
                                                  {"--data-dir", "a", "--bogus"}}) {
        const Command command = parse_command_line(wrong);
        ASSERT_TRUE(std::holds_alternative<CommandError>(command)) << wrong.back();
        const std::string& message = std::get<CommandError>(command).message;
        // The wording is left open here: there only has to be a message, and it has to fit on one
        // line.
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(message.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace tirrow
