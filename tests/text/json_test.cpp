// JSON text as a page or a report reads it: ASCII texts, and numbers in their
// shortest plain form.
#include "json_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

namespace tirrow {
namespace {

// Each call hands write_json_string a fresh string, so no case sees another's output; the result
// includes the surrounding quotes.
std::string json_text(std::string_view s) {
    std::string out;
    write_json_string(out, s);
    return out;
}

TEST(Json, TextsAreAsciiWithLowercaseEscapes) {
    struct Case {
        std::string text, json;
    };
    const Case cases[] = {
        {"단계 3", R"("\ub2e8\uacc4 3")"},
        {"\"\\\n", R"("\"\\\n")"},
        {"\b\f\r\t/", R"("\b\f\r\t/")"},
        {std::string("\x01\x7f", 2), R"("\u0001\u007f")"},
        {"·", R"("\u00b7")"},
        {"\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},    // beyond U+FFFF: a surrogate pair
        {"a\xFFz", R"("a\ufffdz")"},                  // not UTF-8
        {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},  // an encoded surrogate is not a character
        {"\xE2\x82", R"("\ufffd\ufffd")"},            // cut short
        {std::string("nul\0!", 5), R"("nul\u0000!")"},
    };
    for (const Case& c : cases) EXPECT_EQ(json_text(c.text), c.json) << c.json;
}

TEST(Json, RecordsListsAndNumbers) {
    // Members must come out in the order given, not sorted, and NaN, which JSON cannot express,
    // becomes null.
    const Json value(Json::Object{{"a", Json::Array{1, 2.5, true, nullptr}},
                                  {"lineHeight", 1.2},
                                  {"empty", Json::Object{}},
                                  {"none", Json::Array{}},
                                  {"big", 1e21},
                                  {"nan", std::nan("")}});
    EXPECT_EQ(
        value.dump(),
        R"({"a": [1, 2.5, true, null], "lineHeight": 1.2, "empty": {}, "none": [], "big": 1e+21, "nan": null})");
}

TEST(Json, NumbersInTheirShortestPlainForm) {
    struct Case {
        double value;
        const char* json;
    };
    // The exponent form wins only where it is shorter: 1e+15 takes 5 characters against 16, while
    // 120000 takes 6 against 7 for 1.2e+05.
    const Case cases[] = {
        {80.0, "80"},
        {60.0, "60"},
        {100.0, "100"},
        {1000.0, "1000"},
        {120000.0, "120000"},
        {-50.0, "-50"},
        {66.7, "66.7"},
        {0.1, "0.1"},
        {1e-7, "1e-07"},
        {1e15, "1e+15"},
        {123456789012.0, "123456789012"},
        {0.0, "0"},
        {2.0 / 3.0, "0.6666666666666666"},
    };
    for (const Case& c : cases) EXPECT_EQ(Json(c.value).dump(), c.json) << c.value;
}

}  // namespace
}  // namespace tirrow
