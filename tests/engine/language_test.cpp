/*
 * Checks the Korean texts the game shows: lookup by key, values filled into braces, the line for
 * each refused name, the guide's line breaks and the characters used. Expected lines are written
 * out in full, so a change of wording in the catalogue has to be made here as well. The loops over
 * TRANSLATIONS and NAME_PROBLEM_TEXTS take in new entries by themselves. Each test builds what it
 * needs, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <set>

#include "language.hpp"
#include "players.hpp"

using namespace tirrow;

TEST(LanguageManager, LooksUpKeysAndEchoesUnknownOnes) {
    const LanguageManager lang;
    EXPECT_EQ(lang.get_text("level"), "단계");
    EXPECT_EQ(lang.get_text("wrong"), "다시 한 번 살펴보세요.");
    EXPECT_EQ(lang.get_text("press_esc"), "ESC 또는 화면 터치로 처음 화면으로 돌아갑니다.");
    // An unknown key comes back as itself, so a missing entry shows up on the screen as its key.
    EXPECT_EQ(lang.get_text("no_such_key"), "no_such_key");
    EXPECT_EQ(lang.get_text(""), "");
    EXPECT_EQ(lang.get_current_language(), "ko");
    EXPECT_EQ(lang.get_current_language(), "ko");
}

TEST(LanguageManager, CatalogueKeysAreDistinct) {
    std::set<std::string_view> keys;
    for (const auto& [key, text] : TRANSLATIONS) keys.insert(key);
    // A key listed twice goes into the set once and would leave it smaller than the table.
    EXPECT_EQ(keys.size(), TRANSLATIONS.size());
    const LanguageManager lang;
    // Keys are distinct but their texts need not be: each of these pairs must keep saying the same
    // thing.
    EXPECT_EQ(lang.get_text("controls"), lang.get_subtitle());
    EXPECT_EQ(lang.get_text("find_all"), lang.get_text("pick_answer"));
    EXPECT_EQ(lang.get_text("paper_basis"), PAPER_BASIS);
}

TEST(LanguageManager, FillsInTheValuesALineNamesAndLeavesTheRest) {
    struct Case {
        std::string_view line, expected;
    };
    // Every line is filled from the same two values, name and count. {max} has no value, so it
    // stays as written, and so do an empty pair of braces and one that never closes.
    const Case cases[] = {
        {"{name} 님", "김{count} 님"},  // a value is not read for names
        {"{count}자 / {max}자", "3자 / {max}자"},
        {"{}{", "{}{"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fill_in(c.line, {{"name", "김{count}"}, {"count", "3"}}), c.expected) << c.line;
    }
    const LanguageManager lang;
    EXPECT_EQ(lang.get_text("greeting", {{"name", "김영희"}}), "김영희 님");
    EXPECT_EQ(level_summary_line(4, 5), "이번 단계에서 찾은 그림 4 / 5");
    EXPECT_EQ(game_total_line(87), "전체 찾은 그림 87");
    EXPECT_EQ(lang.get_text("session_not_written", {{"reason", "disk full"}}),
              "세션 기록을 쓰지 못했습니다: disk full (기록은 보관했다가 다음 기회에 다시 씁니다)");
}

// The line the player reads for each reason a name or a change of players is
// refused, on the desktop's name field and the web page's alike.
TEST(LanguageManager, SaysEachRefusalOfANameInItsOwnLine) {
    using P = NameProblem;
    struct Case {
        NameRefusal refusal;
        std::string_view line;
    };
    // The refusal's second member is the text its line quotes and the third a count: too_long with
    // 21 ends in "지금은 21자입니다", and forbidden_character quotes "/".
    const Case cases[] = {
        {{P::empty}, "이름을 적어 주세요."},
        {{P::invisible_character}, "줄바꿈이나 탭 같은 보이지 않는 글자는 이름에 쓸 수 없습니다."},
        {{P::unreadable_character}, "읽을 수 없는 글자가 섞여 있습니다. 다시 적어 주세요."},
        {{P::too_long, {}, 21}, "이름은 20자까지 쓸 수 있습니다. 지금은 21자입니다."},
        {{P::forbidden_character, "/"}, "이름에는 / 글자를 쓸 수 없습니다."},
        {{P::nothing_visible}, "이름에 보이는 글자가 없습니다. 글자를 적어 주세요."},
        {{P::leading_dot}, "이름은 점(.)으로 시작할 수 없습니다."},
        {{P::trailing_dot_or_space}, "이름은 점(.)이나 빈칸으로 끝날 수 없습니다."},
        {{P::device_name},
         "CON, NUL, COM1 같은 이름은 컴퓨터가 따로 쓰는 이름이라 쓸 수 없습니다."},
        {{P::unnamed_words},
         "\u2018이름 없이\u2019는 이름 없이 할 때 쓰는 말이라 이름으로 쓸 수 없습니다."},
        {{P::folder_file_name}, "기록 폴더에 있는 파일과 이름이 같아 쓸 수 없습니다."},
        {{P::taken, "김영희"}, "\u2018김영희\u2019 님이 이미 있습니다. 다른 이름을 적어 주세요."},
        {{P::folder_taken}, "그 이름은 기록 폴더에 이미 있습니다. 다른 이름을 적어 주세요."},
        {{P::folder_not_made}, "이 컴퓨터에 기록 폴더를 만들 수 없어 사람을 추가하지 못했습니다."},
        {{P::no_such_player}, "이름을 바꿀 사람을 찾지 못했습니다."},
        {{P::folder_not_moved},
         "기록 폴더의 이름을 바꾸지 못했습니다. 폴더를 열어 둔 프로그램이 있으면 닫고 다시 해 "
         "주세요."},
    };
    const LanguageManager lang;
    // Its size is compared below with the last enumerator plus one, which takes folder_not_moved
    // for the last reason. A reason added after it must move that bound and needs a case above.
    std::set<NameProblem> said;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.refusal));
        EXPECT_EQ(lang.name_problem_text(c.refusal), c.line);
        said.insert(c.refusal.reason);
    }
    // Every reason there is has its line, and the table holds each once.
    EXPECT_EQ(said.size(), static_cast<std::size_t>(P::folder_not_moved) + 1);
    std::set<NameProblem> listed;
    for (const auto& [reason, line] : NAME_PROBLEM_TEXTS) listed.insert(reason);
    EXPECT_EQ(listed, said);
}

TEST(GuideText, SplitsIntoSixteenLines) {
    std::vector<std::string> lines;
    std::string text(LICENSE_TEXT);
    // The loop below collects a line only when it finds its newline, so a last line without one
    // would be lost.
    ASSERT_EQ(text.back(), '\n');
    std::size_t start = 0;
    // Two newlines in a row make end equal to start, which gives the empty lines expected at 1, 7
    // and 12.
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
            // The lead byte of a UTF-8 character decides. C2 starts the two-byte middle dot (C2
            // B7), and EA to ED start the three-byte Hangul syllables, so "가" (EA B0 80) moves i
            // by three. A failed ASSERT leaves only this lambda, and the remaining texts are still
            // checked.
            ASSERT_TRUE(c == 0xC2 || c == 0xEA || c == 0xEB || c == 0xEC || c == 0xED) << text;
            i += c == 0xC2 ? 2 : 3;
        }
    };
    check(GAME_TITLE);
    check(GAME_SUBTITLE);
    check(LICENSE_TEXT);
    for (const auto& [key, text] : TRANSLATIONS) check(text);
}
