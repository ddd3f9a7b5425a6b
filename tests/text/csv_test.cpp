// CSV text: fields quoted only where they need it, as the records files hold them.
#include "csv.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tirrow {
namespace {

TEST(CsvRow, QuotesOnlyFieldsThatNeedIt) {
    struct Case {
        std::vector<std::string> fields;
        std::string row;
    };
    const Case cases[] = {
        {{"plain", "with space", "12"}, "plain,with space,12\r\n"},
        {{"a,b"}, "\"a,b\"\r\n"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
        {{"line\nbreak"}, "\"line\nbreak\"\r\n"},
        {{"carriage\rreturn"}, "\"carriage\rreturn\"\r\n"},
        {{"", "x", ""}, ",x,\r\n"},
        {{"한국어", "\""}, "한국어,\"\"\"\"\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(csv_row(c.fields), c.row);
    }
}

}  // namespace
}  // namespace tirrow
