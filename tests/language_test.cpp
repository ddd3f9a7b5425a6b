#include <gtest/gtest.h>

#include <set>

#include "language.hpp"

using namespace tirrow;

TEST(LanguageManager, LooksUpKeysAndEchoesUnknownOnes) {
    const LanguageManager lang;
    EXPECT_EQ(lang.get_text("level"), "단계");
    EXPECT_EQ(lang.get_text("wrong"), "다시 한 번 살펴보세요.");
    EXPECT_EQ(lang.get_text("press_esc"), "ESC 또는 화면 터치로 처음 화면으로 돌아갑니다.");
    EXPECT_EQ(lang.get_text("no_such_key"), "no_such_key");
    EXPECT_EQ(lang.get_text(""), "");
    EXPECT_EQ(lang.get_current_language(), "ko");
    EXPECT_EQ(lang.get_current_language(), "ko");
}

TEST(LanguageManager, CatalogueKeysAreDistinct) {
    std::set<std::string_view> keys;
    for (const auto& [key, text] : TRANSLATIONS) keys.insert(key);
    EXPECT_EQ(keys.size(), TRANSLATIONS.size());
    const LanguageManager lang;
    EXPECT_EQ(lang.get_text("controls"), lang.get_subtitle());
    EXPECT_EQ(lang.get_text("find_all"), lang.get_text("pick_answer"));
    EXPECT_EQ(lang.get_text("paper_basis"), PAPER_BASIS);
}

TEST(GuideText, SplitsIntoSixteenLines) {
    std::vector<std::string> lines;
    std::string text(LICENSE_TEXT);
    ASSERT_EQ(text.back(), '\n');
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0], "Tirrow 안내");
    for (int empty : {1, 7, 12}) EXPECT_EQ(lines[empty], "") << empty;
    EXPECT_EQ(lines[4], "  하나하나 꼼꼼히 살펴야 합니다. 시지각과 주의 유지를 함께 씁니다.");
    EXPECT_EQ(lines[15], "자세한 참고 연구는 함께 들어 있는 RESEARCH_BASIS.md 에 적어 두었습니다.");
}

TEST(Texts, OnlyHangulAsciiAndTheMiddleDot) {
    // The shipped face covers these; anything else would draw as a box.
    auto check = [](std::string_view text) {
        for (std::size_t i = 0; i < text.size();) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c < 0x80) {
                ++i;
                continue;
            }
            ASSERT_TRUE(c == 0xC2 || c == 0xEA || c == 0xEB || c == 0xEC || c == 0xED) << text;
            i += c == 0xC2 ? 2 : 3;
        }
    };
    check(GAME_TITLE);
    check(GAME_SUBTITLE);
    check(LICENSE_TEXT);
    for (const auto& [key, text] : TRANSLATIONS) check(text);
}
