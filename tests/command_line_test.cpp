// The program's command line: no arguments play, --report names a whole job,
// and a mistake is named in one line.
#include "command_line.hpp"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace tirrow {
namespace {

TEST(CommandLine, OptionsAndMistakes) {
    EXPECT_TRUE(std::holds_alternative<PlayCommand>(parse_command_line({})));

    const Command plain = parse_command_line({"--report"});
    ASSERT_TRUE(std::holds_alternative<ReportCommand>(plain));
    EXPECT_TRUE(std::get<ReportCommand>(plain).files.empty());
    EXPECT_FALSE(std::get<ReportCommand>(plain).output);
    EXPECT_FALSE(std::get<ReportCommand>(plain).open);

    const Command full =
        parse_command_line({"--report", "a.csv", "-o", "out.html", "b.csv", "--open"});
    ASSERT_TRUE(std::holds_alternative<ReportCommand>(full));
    const auto& report = std::get<ReportCommand>(full);
    EXPECT_EQ(report.files, (std::vector<fs::path>{"a.csv", "b.csv"}));
    EXPECT_EQ(report.output, fs::path("out.html"));
    EXPECT_TRUE(report.open);
    EXPECT_FALSE(report.player);

    const Command one = parse_command_line({"--report", "--player", "김영희", "--open"});
    ASSERT_TRUE(std::holds_alternative<ReportCommand>(one));
    EXPECT_EQ(std::get<ReportCommand>(one).player, "김영희");
    EXPECT_TRUE(std::get<ReportCommand>(one).files.empty());

    for (const std::vector<std::string>& wrong : {std::vector<std::string>{"--bogus"},
                                                  {"a.csv"},
                                                  {"--report", "-o"},
                                                  {"--report", "--bogus"},
                                                  {"--report", "-o", "a.html", "-o", "b.html"},
                                                  {"--report", "--player"},
                                                  {"--report", "--player", "a", "--player", "b"},
                                                  {"--report", "--player", "a", "a.csv"},
                                                  {"--player", "a"}}) {
        const Command command = parse_command_line(wrong);
        ASSERT_TRUE(std::holds_alternative<CommandError>(command)) << wrong.back();
        const std::string& message = std::get<CommandError>(command).message;
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(message.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace tirrow
