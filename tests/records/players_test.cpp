// Players: names in NFC and their checks, initials, colours, the book of
// players over a sessions folder, and the open games of every player's folder.
//
// [SECTION] NAMES
// [SECTION] COLOURS
// [SECTION] THE BOOK OF PLAYERS
// [SECTION] OPEN GAMES
#include "players.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <functional>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "shared_session_logger.hpp"
#include "support/temp_files.hpp"

namespace fs = std::filesystem;

namespace tirrow {
namespace {

constexpr std::string_view GAME = "velno_45_visual_discrimination";
constexpr std::string_view HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,"
    "wrong_actions,hints_used,restarts,score\r\n";

fs::path u8(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    if (!fs::exists(dir)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const auto text = fs::relative(entry.path(), dir).generic_u8string();
        names.insert(std::string(text.begin(), text.end()));
    }
    return names;
}

// ---------------------------------------------------------------------------
// [SECTION] NAMES
// ---------------------------------------------------------------------------

TEST(PlayerNames, NfcComposesAndOrdersAsUnicodeSays) {
    struct Case {
        std::string_view text, nfc, what;
    };
    const Case cases[] = {
        {"\u1100\u1161", "\uAC00", "Hangul L+V"},
        {"\u1100\u1161\u11A8", "\uAC01", "Hangul L+V+T"},
        {"\uAC00\u11A8", "\uAC01", "Hangul LV syllable + T"},
        {"\u1100\u1161\u11A7", "\uAC00\u11A7", "no final before the first one"},
        {"\u1112\u1161\u11AB\u1100\u1173\u11AF", "한글", "two syllables"},
        {"e\u0301", "\u00E9", "Latin letter and acute"},
        {"\u03B1\u0301", "\u03AC", "Greek alpha with tonos"},
        {"\u0438\u0306", "\u0439", "Cyrillic short i"},
        {"a\u0302\u0323", "\u1EAD", "marks put in order of their classes, then composed"},
        {"a\u0301\u0301", "\u00E1\u0301", "the second mark of a class is blocked"},
        {"\u212B", "\u00C5", "a singleton decomposes for good"},
        {"\u0915\u093C", "\u0915\u093C", "an excluded composition stays apart"},
        {"\u0958", "\u0915\u093C", "and its precomposed form comes apart"},
        {"\xFF"
         "a",
         "\uFFFD"
         "a",
         "a byte that is not UTF-8"},
    };
    for (const Case& c : cases) EXPECT_EQ(to_nfc(c.text), c.nfc) << c.what;
}

TEST(PlayerNames, NormalizingTrimsBothEndsAndMakesEachRunOfSpacesOne) {
    struct Case {
        std::string_view typed, normalized;
    };
    const Case cases[] = {
        {"  김영희\t\n", "김영희"},
        {"\u3000\u00A0김 영희\u2003", "김 영희"},
        {"\u1100\u1175\u11B7 ", "김"},
        {" \t ", ""},
        {"봄  꽃", "봄 꽃"},
        {"봄\u00A0꽃", "봄 꽃"},
        {"봄\u3000\u2001 \u202F꽃", "봄 꽃"},  // U+2001 is canonically U+2003
        {"e \u0301", "e \u0301"},              // the space still keeps the mark apart
        {"a \t b", "a \t b"},                  // a tab inside is kept, to be refused
        {"a\u2028", "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(normalize_name(c.typed), c.normalized) << c.typed;
}

TEST(PlayerNames, NamesThatLookAlikeHaveOneKey) {
    struct Case {
        std::string_view a, b;
        bool same;
    };
    const Case cases[] = {
        {"Kim", "kIM", true},
        {"봄꽃", "봄\u200D꽃", true},   // zero-width joiner
        {"봄꽃", "봄\u200C꽃", true},   // zero-width non-joiner
        {"봄꽃", "\u00AD봄꽃", true},   // soft hyphen
        {"봄꽃", "봄꽃\u3164", true},   // Hangul filler
        {"봄꽃", "봄\uFFA0꽃", true},   // halfwidth Hangul filler
        {"봄꽃", "봄꽃\uFE0F", true},   // variation selector
        {"봄꽃", "봄\u2800꽃", true},   // Braille blank
        {"봄 꽃", "봄\u00A0꽃", true},  // no-break space
        {"봄 꽃", "봄  꽃", true},
        {"봄 꽃", "봄 \u200D 꽃", true},
        {"\U0001F469\u200D\U0001F33E", "\U0001F469\U0001F33E", true},
        {"\u00E9", "e\u0301", true},
        {"\u00E1", "a\u034F\u0301", true},  // the grapheme joiner kept the mark apart
        {"\u01F0", "J\u030C", true},        // only the small letter has a letter with caron
        // A space between two Hangul syllables makes no other name; beside
        // other letters it does.
        {"홍길동", "홍 길동", true},
        {"홍길동", "홍 길 동", true},
        {"홍길동", "\u1112\u1169\u11BC \u1100\u1175\u11AF\u1103\u1169\u11BC", true},
        {"봄꽃", "봄\u3000꽃", true},
        {"봄꽃 2", "봄꽃2", false},
        {"Kim Lee", "KimLee", false},
        {"홍 Kim", "홍Kim", false},
        {"김영희", "김영히", false},
        {"\u00C0", "a\u0300", true},  // a capital composed, a small letter not
        {"\u00C4", "\u00E4", true},
        {"\u0394", "\u03B4", false},  // capitals beyond Latin count
    };
    for (const Case& c : cases) {
        EXPECT_EQ(same_name(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(same_name(normalize_name(c.a), normalize_name(c.b)), c.same) << c.a;
    }
}

TEST(PlayerNames, RefusedForAReasonOrAccepted) {
    const std::vector<Player> players = {{"김영희", 0}, {"kim", 1}, {"봄꽃", 2}, {"봄 꽃", 3}};
    const std::string twenty(20, 'a');
    const std::string twenty_hangul = [] {
        std::string text;
        for (int k = 0; k < 20; ++k) text += "가";
        return text;
    }();
    struct Case {
        std::string typed;
        bool refused;
        std::optional<NameProblem> reason = {};  // where it matters which
    };
    using P = NameProblem;
    const Case cases[] = {
        {"박철수", false},
        {"Kim Young-hee", false},
        {"할머니 2", false},
        {twenty, false},
        {twenty_hangul, false},
        {"a.b", false},
        {"CONSOLE", false},
        {"COM10", false},
        {"LPT", false},
        {"", true, P::empty},
        {"   ", true},
        {twenty + "a", true, P::too_long},
        {twenty_hangul + "가", true},
        {"a/b", true, P::forbidden_character},
        {"a\\b", true},
        {"a:b", true},
        {"a*b", true},
        {"a?b", true},
        {"a\"b", true},
        {"a<b", true},
        {"a>b", true},
        {"a|b", true},
        {"a\tb", true, P::invisible_character},
        {"a\nb", true},
        {std::string("a\0b", 3), true},
        {"a\x7F"
         "b",
         true},
        {"a\xC2\x85"
         "b",
         true},
        {"a\u202Eb", true},  // text direction turned round
        {"\u200B", true},
        {"a\uFEFF", true},
        {"\U0001F469\u200D\U0001F33E", false},  // an emoji joined with ZWJ
        {"\u2764\uFE0F", false},                // an emoji with its variation selector
        {"여름\u200D꽃", false},                // a joiner in a name that shows
        {"a\u0301", false},
        // Nothing that shows: joiners, marks that draw nothing, combining
        // marks alone, Hangul fillers, the Braille blank.
        {"\u200C", true, P::nothing_visible},
        {"\u200D\u200D", true, P::nothing_visible},
        {"\uFE0F", true, P::nothing_visible},
        {"\u00AD", true, P::nothing_visible},
        {"\u034F", true, P::nothing_visible},
        {"\u0301\u0302", true, P::nothing_visible},
        {"\u3164", true, P::nothing_visible},
        {"\u115F\u1160", true, P::nothing_visible},
        {"\uFFA0", true, P::nothing_visible},
        {"\u3164 \u3164", true, P::nothing_visible},
        {"\u2800", true, P::nothing_visible},
        // Looks like a name already taken.
        {"봄\u200D꽃", true, P::taken},
        {"봄꽃\u3164", true, P::taken},
        {"\u00AD봄꽃", true, P::taken},
        {"봄\u00A0꽃", true, P::taken},
        {"봄  꽃", true, P::taken},
        {"봄\u3000꽃", true, P::taken},
        {"KIM\u200D", true, P::taken},
        {"이름\u200D없이", true, P::unnamed_words},
        // Line and paragraph separators, and the Arabic letter mark.
        {"a\u2028b", true, P::invisible_character},
        {"a\u2029b", true, P::invisible_character},
        {"a\u061Cb", true, P::invisible_character},
        {"a\u2061b", true, P::invisible_character},
        {".", true, P::leading_dot},
        {"..", true},
        {".숨김", true},
        {"끝.", true, P::trailing_dot_or_space},
        {"CON", true, P::device_name},
        {"con", true},
        {"Con.txt", true},
        {"NUL .txt", true},
        {"PRN", true},
        {"aux", true},
        {"COM1", true},
        {"com9.log", true},
        {"COM0", true},
        {"LPT9", true},
        {"LPT\xC2\xB9", true},
        {"이름 없이", true, P::unnamed_words},
        {"players.tsv", true, P::folder_file_name},
        {"REPORT.HTML", true},
        {"velno_45_visual_discrimination_sessions.csv", true},
        {"김영희", true},
        {"KIM", true, P::taken},
        {"\u1100\u1175\u11B7\u110B\u1167\u11BC\u1112\u1174", true},  // 김영희 typed as jamo
        {"a\xFF", true, P::unreadable_character},
    };
    for (const Case& c : cases) {
        const std::string name = normalize_name(c.typed);
        const auto problem = name_problem(name, players);
        EXPECT_EQ(problem.has_value(), c.refused) << "'" << c.typed << "'";
        if (problem && c.reason) {
            EXPECT_EQ(problem->reason, *c.reason) << *problem;
        }
    }
    // What the refusal's line names.
    EXPECT_EQ(name_problem(twenty_hangul + "가", players), (NameRefusal{P::too_long, {}, 21}));
    EXPECT_EQ(name_problem("a|b", players), (NameRefusal{P::forbidden_character, "|"}));
    EXPECT_EQ(name_problem("KIM", players), (NameRefusal{P::taken, "kim"}));
    EXPECT_EQ(name_problem("봄\u200D꽃", players), (NameRefusal{P::taken, "봄꽃"}));
}

TEST(PlayerNames, RenamingKeepsItsOwnNameButNotAnothers) {
    const std::vector<Player> players = {{"김영희", 0}, {"kim", 1}};
    EXPECT_FALSE(name_problem("Kim", players, "kim")) << "only the capitals change";
    EXPECT_FALSE(name_problem("kim", players, "kim"));
    EXPECT_TRUE(name_problem("김영희", players, "kim"));
    EXPECT_TRUE(name_problem("KIM", players, "김영희"));
}

TEST(PlayerNames, TheInitialIsTheFirstSyllableOrLetterWithItsMarks) {
    struct Case {
        std::string_view name, initial;
    };
    const Case cases[] = {
        {"김영희", "김"},
        {"kim", "k"},
        {"q\u0307\u0323x", "q\u0307\u0323"},  // no precomposed letter: the marks come along
        {"\u1112\u119E\u11AB\u1100\u1173\u11AF", "\u1112\u119E\u11AB"},  // old Hangul in jamo
        {"\u00C9mile", "\u00C9"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(initial_of(c.name), c.initial) << c.name;
}

// ---------------------------------------------------------------------------
// [SECTION] COLOURS
// ---------------------------------------------------------------------------

double luminance(const PlayerColor& color) {
    const auto channel = [](std::uint8_t value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.r) + 0.7152 * channel(color.g) + 0.0722 * channel(color.b);
}

TEST(PlayerColors, EightDifferentColoursThatWhiteTextReadsOnAtSevenToOne) {
    std::set<std::string> seen;
    for (const PlayerColor& color : PLAYER_PALETTE) {
        EXPECT_GE(1.05 / (luminance(color) + 0.05), 7.0) << color.hex();
        seen.insert(color.hex());
    }
    EXPECT_EQ(seen.size(), 8u);
    EXPECT_EQ(PLAYER_PALETTE[0].hex(), "#1a4f9c");
    EXPECT_EQ(player_color(9), PLAYER_PALETTE[1]) << "numbers past the palette come round again";
}

// ---------------------------------------------------------------------------
// [SECTION] THE BOOK OF PLAYERS
// ---------------------------------------------------------------------------

// A game left open by a program that is gone, as its record in a folder.
void leave_open_game(const fs::path& folder, std::string_view started, int correct) {
    const std::string row = std::string(GAME) + ",stopped," + std::string(started) + "," +
                            std::string(started) + ",0,ko,0," + std::to_string(correct) +
                            ",0,0,0," + std::to_string(correct) + "\r\n";
    write_bytes(folder / ("." + std::string(GAME) + ".open-999x00c0ffee-1.game"),
                "tirrow open game 1\r\nopen\r\n" + row);
}

class PlayerBookTest : public ::testing::Test {
protected:
    TempDir temp;
    fs::path dir = temp.path / "session_logs";

    PlayerBook book() const { return PlayerBook(dir, std::string(GAME)); }
    fs::path players_file() const { return dir / "players.tsv"; }
    static std::vector<std::string> names(const PlayerBook& book) {
        std::vector<std::string> out;
        for (const Player& player : book.players()) out.push_back(player.name);
        return out;
    }
};

TEST_F(PlayerBookTest, ACopyWhereNoOneWasAddedHasNoPlayersAndMakesNothing) {
    const PlayerBook players = book();
    EXPECT_TRUE(players.players().empty());
    EXPECT_FALSE(players.last_chosen());
    EXPECT_EQ(players.sessions_dir_of(std::nullopt), dir);
    EXPECT_EQ(players.sessions_dir_of("김영희"), dir) << "an unknown name plays without one";
    EXPECT_EQ(players.sessions_file_of(std::nullopt),
              fs::weakly_canonical(fs::absolute(dir)) / (std::string(GAME) + "_sessions.csv"));
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(PlayerBookTest, AddedAndChosenPlayersAreRememberedInTheirOrderWithTheirColours) {
    {
        PlayerBook players = book();
        const PlayerChange kim = players.add("  김영희 ");
        ASSERT_TRUE(kim.accepted()) << *kim.problem;
        EXPECT_EQ(kim.name, "김영희");
        ASSERT_TRUE(players.add("박철수").accepted());
        ASSERT_TRUE(players.add("이순자").accepted());
        EXPECT_TRUE(fs::is_directory(dir / u8("김영희")));
        EXPECT_EQ(players.sessions_dir_of("김영희"), dir / u8("김영희"));

        players.choose("김영희");
        EXPECT_FALSE(players.write_failure());
    }
    PlayerBook players = book();
    EXPECT_EQ(names(players), (std::vector<std::string>{"김영희", "이순자", "박철수"}));
    EXPECT_EQ(players.find("김영희")->color, 0);
    EXPECT_EQ(players.find("박철수")->color, 1);
    EXPECT_EQ(players.find("이순자")->color, 2);
    EXPECT_EQ(players.last_chosen(), "김영희");

    players.choose(std::nullopt);  // "이름 없이"
    EXPECT_FALSE(book().last_chosen());
    EXPECT_EQ(names(book()), names(players)) << "playing without a name moves no one";
}

TEST_F(PlayerBookTest, ARefusedNameCreatesNothing) {
    PlayerBook players = book();
    ASSERT_TRUE(players.add("김영희").accepted());
    const auto before = entries(dir);
    for (const std::string_view typed : {"김영희", "CON", "a/b", "", "끝."}) {
        const PlayerChange change = players.add(typed);
        EXPECT_FALSE(change.accepted()) << typed;
        EXPECT_EQ(entries(dir), before) << typed;
    }
    // A file of that name in the folder: taken too.
    write_bytes(dir / "notes", "");
    const PlayerChange over_a_file = players.add("notes");
    EXPECT_FALSE(over_a_file.accepted());
    EXPECT_EQ(over_a_file.problem, NameRefusal{NameProblem::folder_taken});
    EXPECT_EQ(players.players().size(), 1u);
}

TEST_F(PlayerBookTest, RenamingMovesTheFolderWithItsRecordsAndKeepsColourAndPlace) {
    PlayerBook players = book();
    ASSERT_TRUE(players.add("김영히").accepted());
    ASSERT_TRUE(players.add("박철수").accepted());
    players.choose("김영히");
    write_bytes(players.sessions_dir_of("김영히") / (std::string(GAME) + "_sessions.csv"), "rows");

    const PlayerChange fixed = players.rename("김영히", "김영희");
    ASSERT_TRUE(fixed.accepted()) << *fixed.problem;
    EXPECT_FALSE(fs::exists(dir / u8("김영히")));
    EXPECT_EQ(read_bytes(dir / u8("김영희") / (std::string(GAME) + "_sessions.csv")), "rows");

    const PlayerBook again = book();
    ASSERT_EQ(names(again), (std::vector<std::string>{"김영희", "박철수"}));
    EXPECT_EQ(again.find("김영희")->color, 0);
    EXPECT_EQ(again.last_chosen(), "김영희");

    EXPECT_FALSE(players.rename("김영희", "박철수").accepted());
    EXPECT_FALSE(players.rename("없는 사람", "최민수").accepted());
    EXPECT_EQ(players.rename("없는 사람", "최민수").problem,
              NameRefusal{NameProblem::no_such_player});
    EXPECT_TRUE(players.rename("박철수", "PARK").accepted());
    EXPECT_TRUE(players.rename("PARK", "Park").accepted()) << "only the capitals change";
    EXPECT_TRUE(fs::is_directory(dir / "Park"));
    EXPECT_EQ(names(book()), (std::vector<std::string>{"김영희", "Park"}));
    EXPECT_EQ(book().players().back().color, 1);
}

// A crash while a player is renamed: the book, opened at the next start,
// finishes the rename or undoes it, and the players file names the player
// as the folder does, keeping their colour and place.
TEST_F(PlayerBookTest, ARenameCutShortByACrashIsFinishedOrUndoneAtTheNextStart) {
    const std::string noted_alike =
        "tirrow players 1\nchosen\tPARK\nrenaming\tPARK\tPark\nplayer\t4\tPARK\n";
    const std::string noted_new =
        "tirrow players 1\nchosen\t김영히\nrenaming\t김영히\t김영희\nplayer\t3\t김영히\n"
        "player\t0\t박철수\n";
    struct Case {
        const char* what;
        std::string rows_in;              // the folder holding the player's games
        std::vector<std::string> others;  // other folders
        std::optional<std::string> players_file;
        std::string rows_end_in;
        std::vector<std::string> names;
        std::optional<std::string> chosen;
        std::string players_file_after;
        bool needs_capitals = false;  // a look-alike by capitals only, as a folder of its own
    };
    const Case cases[] = {
        {"between its two steps: finished",
         ".renaming-Park",
         {},
         noted_alike,
         "Park",
         {"Park"},
         "Park",
         "tirrow players 1\nchosen\tPark\nplayer\t4\tPark\n"},
        {"a folder like the new name is there: undone",
         ".renaming-Park",
         {"park"},
         noted_alike,
         "PARK",
         {"PARK"},
         "PARK",
         "tirrow players 1\nchosen\tPARK\nplayer\t4\tPARK\n",
         true},
        {"undone with the old name lost: a numbered name beside it",
         ".renaming-Park",
         {"park"},
         std::nullopt,
         "Park (2)",
         {"park", "Park (2)"},
         std::nullopt,
         "tirrow players 1\nchosen\t\nplayer\t0\tpark\nplayer\t1\tPark (2)\n",
         true},
        {"the folder moved, the players file not yet written",
         "김영희",
         {"박철수"},
         noted_new,
         "김영희",
         {"김영희", "박철수"},
         "김영희",
         "tirrow players 1\nchosen\t김영희\nplayer\t3\t김영희\nplayer\t0\t박철수\n"},
        {"before the folder moved",
         "김영히",
         {"박철수"},
         noted_new,
         "김영히",
         {"김영히", "박철수"},
         "김영히",
         "tirrow players 1\nchosen\t김영히\nplayer\t3\t김영히\nplayer\t0\t박철수\n"},
    };
    // Windows' file systems (and wine's) take "park" and "PARK" for one folder.
    fs::create_directories(temp.path / "Aa");
    const bool capitals_apart = !fs::exists(temp.path / "aA");
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_capitals && !capitals_apart) continue;
        const fs::path here = temp.path / std::to_string(++number);
        const fs::path rows = here / u8(c.rows_in) / (std::string(GAME) + "_sessions.csv");
        write_bytes(rows, "rows");
        // Played an hour ago: the other folders, made now, count as played later.
        fs::last_write_time(rows, fs::file_time_type::clock::now() - std::chrono::hours(1));
        for (const std::string& other : c.others) fs::create_directories(here / u8(other));
        if (c.players_file) write_bytes(here / "players.tsv", *c.players_file);

        const PlayerBook players(here, std::string(GAME));
        EXPECT_EQ(names(players), c.names);
        EXPECT_EQ(players.last_chosen(), c.chosen);
        EXPECT_EQ(read_bytes(here / u8(c.rows_end_in) / (std::string(GAME) + "_sessions.csv")),
                  "rows");
        // The colours and the order are the file's, written afresh.
        EXPECT_EQ(read_bytes(here / "players.tsv"), c.players_file_after);
        for (const std::string& entry : entries(here))
            EXPECT_FALSE(entry.starts_with(RENAMING_PREFIX)) << entry;
    }
}

TEST_F(PlayerBookTest, TheFoldersDecideWhoPlaysWhateverThePlayersFileSays) {
    {
        PlayerBook players = book();
        ASSERT_TRUE(players.add("김영희").accepted());
        ASSERT_TRUE(players.add("박철수").accepted());
        players.choose("박철수");
    }
    // A caregiver copies in a folder with records, and removes another by hand.
    write_bytes(dir / u8("최민수") / (std::string(GAME) + "_sessions.csv"), std::string(HEADER));
    fs::remove_all(dir / u8("김영희"));
    // Hidden folders and names no player can have are not players.
    fs::create_directories(dir / ".cache");
    fs::create_directories(dir / std::string(MAX_NAME_LENGTH + 1, 'a'));

    PlayerBook players = book();
    EXPECT_EQ(names(players), (std::vector<std::string>{"박철수", "최민수"}));
    EXPECT_EQ(players.find("박철수")->color, 1);
    EXPECT_EQ(players.find("최민수")->color, 0) << "the colour that is free again";
    EXPECT_EQ(players.last_chosen(), "박철수");

    for (const std::string_view damage :
         {std::string_view(""), std::string_view("garbage\n\xFF\xFE"),
          std::string_view("tirrow players 1\nplayer\tx\n")}) {
        write_bytes(players_file(), damage);
        const PlayerBook rebuilt = book();
        EXPECT_EQ(rebuilt.players().size(), 2u) << damage;
        EXPECT_FALSE(rebuilt.last_chosen());
    }
    fs::remove(players_file());
    EXPECT_EQ(book().players().size(), 2u);
}

TEST_F(PlayerBookTest, AFolderFromAMacSpeltInDecomposedFormIsTheSamePlayer) {
    const std::string decomposed = "\u1100\u1175\u11B7\u110B\u1167\u11BC\u1112\u1174";
    fs::create_directories(dir / u8(decomposed));
    PlayerBook players = book();
    ASSERT_EQ(names(players), (std::vector<std::string>{"김영희"}));
    EXPECT_EQ(players.sessions_dir_of("김영희"), dir / u8(decomposed));
    EXPECT_FALSE(players.add("김영희").accepted());
}

TEST_F(PlayerBookTest, FoldersWhoseNamesLookAlikeAreOnePlayerWithOneFolderForNewGames) {
    // Copied in by hand over the years: one plain, one with a joiner, one with
    // a Hangul filler at the end; the one with the joiner was played last.
    const std::string plain = "봄꽃", joined = "봄\u200D꽃", filled = "봄꽃\u3164";
    const auto sessions = [&](const std::string& folder) {
        return dir / u8(folder) / (std::string(GAME) + "_sessions.csv");
    };
    const auto now = fs::file_time_type::clock::now();
    for (const auto& [folder, hours] : {std::pair{plain, 3}, {joined, 1}, {filled, 2}}) {
        write_bytes(sessions(folder), std::string(HEADER));
        fs::last_write_time(sessions(folder), now - std::chrono::hours(hours));
    }

    PlayerBook players = book();
    ASSERT_EQ(names(players), (std::vector<std::string>{joined}));
    EXPECT_EQ(players.sessions_dir_of(joined), dir / u8(joined)) << "the latest played";
    EXPECT_EQ(players.folders_of(joined).size(), 3u);
    EXPECT_FALSE(players.add(plain).accepted());

    // Open games are still found in every folder, and go to their own file.
    leave_open_game(dir / u8(filled), "2026-12-14T10:00:00", 2);
    EXPECT_EQ(recover_open_games_of_everyone(players).appended, 1);
    EXPECT_NE(read_bytes(sessions(filled)).find("2026-12-14T10:00:00"), std::string::npos);

    // Once the players file lists a spelling, that folder is the one, however
    // the others are played.
    write_bytes(players_file(), "tirrow players 1\nchosen\t봄꽃\nplayer\t3\t봄꽃\n");
    const PlayerBook listed = book();
    ASSERT_EQ(names(listed), (std::vector<std::string>{plain}));
    EXPECT_EQ(listed.sessions_dir_of(plain), dir / u8(plain));
    EXPECT_EQ(listed.find(plain)->color, 3);
    EXPECT_EQ(listed.last_chosen(), plain);

    // A new name moves the folder new games go to; the other two keep theirs,
    // and are a player of their own again, named as the latest played (the
    // recovered game was).
    PlayerBook renamed = book();
    ASSERT_TRUE(renamed.rename(plain, "여름").accepted());
    EXPECT_TRUE(fs::is_directory(dir / u8("여름")));
    EXPECT_EQ(names(renamed), (std::vector<std::string>{"여름", filled}));
    EXPECT_EQ(renamed.folders_of(filled).size(), 2u);
}

TEST_F(PlayerBookTest, APlayersFileSavedWithAByteOrderMarkIsRead) {
    for (const std::string_view name : {"김영희", "박철수", "이순자"})
        fs::create_directories(dir / u8(name));
    write_bytes(players_file(),
                "\xEF\xBB\xBFtirrow players 1\r\nchosen\t박철수\r\nplayer\t5\t박철수\r\n"
                "player\t2\t이순자\r\nplayer\t0\t김영희\r\n");
    PlayerBook players = book();
    EXPECT_EQ(names(players), (std::vector<std::string>{"박철수", "이순자", "김영희"}));
    EXPECT_EQ(players.find("박철수")->color, 5);
    EXPECT_EQ(players.last_chosen(), "박철수");

    players.choose("김영희");
    EXPECT_EQ(read_bytes(players_file()),
              "tirrow players 1\nchosen\t김영희\nplayer\t0\t김영희\nplayer\t5\t박철수\n"
              "player\t2\t이순자\n");
}

TEST_F(PlayerBookTest, APlayersFileFarLargerThanAnyRealOneIsSetAsideUnread) {
    fs::create_directories(dir / u8("김영희"));
    fs::create_directories(dir / u8("박철수"));
    // Its lines would say a great deal, but no real file is this large.
    std::string huge = "tirrow players 1\nchosen\t박철수\nplayer\t5\t박철수\n";
    huge.resize(MAX_PLAYERS_FILE_SIZE + 1, '\n');
    write_bytes(players_file(), huge);

    const PlayerBook players = book();
    EXPECT_FALSE(players.last_chosen());
    EXPECT_NE(players.find("박철수")->color, 5);
    ASSERT_TRUE(players.set_aside());
    EXPECT_NE(players.set_aside()->find("players.tsv.too-large"), std::string::npos);
    // The caller says it; the book itself prints nothing.
    EXPECT_EQ(players.read_problems(), std::vector<std::string>{*players.set_aside()});
    EXPECT_FALSE(fs::exists(players_file()));
    EXPECT_EQ(read_bytes(dir / "players.tsv.too-large"), huge) << "nothing is lost";

    // A second one goes beside the first; a file of the largest size is read.
    write_bytes(players_file(), huge);
    EXPECT_TRUE(book().set_aside());
    EXPECT_EQ(read_bytes(dir / "players.tsv.too-large-2"), huge);
    huge.resize(MAX_PLAYERS_FILE_SIZE);
    write_bytes(players_file(), huge);
    EXPECT_EQ(book().last_chosen(), "박철수");
    EXPECT_TRUE(book().read_problems().empty());
    EXPECT_FALSE(book().set_aside());
}

TEST_F(PlayerBookTest, APlayersFileThatCannotBeWrittenIsSaidAndTheChangeHolds) {
    fs::create_directories(players_file());  // a folder where the file should be
    PlayerBook players = book();
    const PlayerChange kim = players.add("김영희");
    EXPECT_TRUE(kim.accepted());
    ASSERT_TRUE(players.write_failure());
    EXPECT_NE(players.write_failure()->find("players.tsv"), std::string::npos);
    players.choose("김영희");
    EXPECT_EQ(players.last_chosen(), "김영희");
    EXPECT_EQ(names(book()), (std::vector<std::string>{"김영희"})) << "the folder still says so";
}

// ---------------------------------------------------------------------------
// [SECTION] OPEN GAMES
// ---------------------------------------------------------------------------

TEST_F(PlayerBookTest, OpenGamesAreRecoveredIntoTheFileOfTheirOwnFolder) {
    PlayerBook players = book();
    ASSERT_TRUE(players.add("김영희").accepted());
    ASSERT_TRUE(players.add("박철수").accepted());
    leave_open_game(dir, "2026-12-14T09:00:00", 1);
    leave_open_game(dir / u8("김영희"), "2026-12-14T10:00:00", 2);
    leave_open_game(dir / u8("박철수"), "2026-12-14T11:00:00", 3);

    const RecoveryResult result = recover_open_games_of_everyone(players);
    EXPECT_EQ(result.appended, 3);
    EXPECT_TRUE(result.failures.empty());
    const auto file = [&](const fs::path& folder) {
        return read_bytes(folder / (std::string(GAME) + "_sessions.csv"));
    };
    EXPECT_EQ(file(dir),
              std::string(HEADER) + std::string(GAME) +
                  ",stopped,2026-12-14T09:00:00,2026-12-14T09:00:00,0,ko,0,1,0,0,0,1\r\n");
    EXPECT_EQ(file(dir / u8("김영희")),
              std::string(HEADER) + std::string(GAME) +
                  ",stopped,2026-12-14T10:00:00,2026-12-14T10:00:00,0,ko,0,2,0,0,0,2\r\n");
    EXPECT_EQ(file(dir / u8("박철수")),
              std::string(HEADER) + std::string(GAME) +
                  ",stopped,2026-12-14T11:00:00,2026-12-14T11:00:00,0,ko,0,3,0,0,0,3\r\n");
    EXPECT_EQ(recover_open_games_of_everyone(players).appended, 0) << "each game once";

    // A folder that fails is named; the others are still recovered.
    leave_open_game(dir / u8("박철수"), "2026-12-15T11:00:00", 4);
    leave_open_game(dir / u8("김영희"), "2026-12-15T10:00:00", 5);
    fs::remove(dir / u8("김영희") / (std::string(GAME) + "_sessions.csv"));
    fs::create_directories(dir / u8("김영희") / (std::string(GAME) + "_sessions.csv"));
    const RecoveryResult partly = recover_open_games_of_everyone(players);
    EXPECT_EQ(partly.appended, 1);
    ASSERT_EQ(partly.failures.size(), 1u);
    EXPECT_NE(partly.failures[0].find("김영희"), std::string::npos);
}

// One copy renames a player while another plays as them: the playing copy
// follows the folder wherever in its games the rename comes, so the games,
// their answers and records stay in the one folder under the new name.
#ifndef _WIN32
// Windows renames no folder with a file open in it, so there the rename is
// refused while the other copy plays.

AnswerFacts pick(int question, std::string change) {
    AnswerFacts answer;
    answer.question = question;
    answer.change = std::move(change);
    answer.picture = "주전자";
    return answer;
}

TEST_F(PlayerBookTest, ARenameInAnotherCopyWhileThisOnePlaysKeepsThePlayerInOneFolder) {
    // What the playing copy does, step by step: two games of two picks each.
    const std::vector<std::function<void(SessionLogger&)>> steps = {
        [](SessionLogger& l) { l.save_open_game(); },
        [](SessionLogger& l) { l.add_answer(pick(1, "mirrored")); },
        [](SessionLogger& l) { l.save_open_game(); },
        [](SessionLogger& l) { l.add_answer(pick(2, "mirrored")); },
        [](SessionLogger& l) { l.finish("completed"); },
        [](SessionLogger& l) { l.start(); },
        [](SessionLogger& l) { l.save_open_game(); },
        [](SessionLogger& l) { l.add_answer(pick(1, "tilted")); },
        [](SessionLogger& l) { l.add_answer(pick(2, "tilted")); },
        [](SessionLogger& l) { l.finish("stopped"); },
    };
    for (std::size_t renamed_before = 1; renamed_before < steps.size(); ++renamed_before) {
        SCOPED_TRACE(renamed_before);
        fs::remove_all(dir);
        PlayerBook playing = book();
        ASSERT_TRUE(playing.add("김영희").accepted());
        {
            SessionLogger logger(std::string(GAME), playing.sessions_dir_of("김영희"));
            logger.start();
            for (std::size_t step = 0; step < steps.size(); ++step) {
                if (step == renamed_before) {
                    PlayerBook other = book();
                    ASSERT_TRUE(other.rename("김영희", "김영자").accepted());
                }
                steps[step](logger);
            }
        }
        EXPECT_FALSE(fs::exists(dir / u8("김영희")));
        EXPECT_EQ(entries(dir / u8("김영자")),
                  (std::set<std::string>{std::string(GAME) + "_sessions.csv",
                                         std::string(GAME) + "_answers.csv"}));
        const auto lines = [&](const std::string& file) {
            const std::string text = read_bytes(dir / u8("김영자") / file);
            return std::count(text.begin(), text.end(), '\n');
        };
        EXPECT_EQ(lines(std::string(GAME) + "_sessions.csv"), 3);
        EXPECT_EQ(lines(std::string(GAME) + "_answers.csv"), 5);
        EXPECT_EQ(names(book()), std::vector<std::string>{"김영자"});
    }
}
#endif

}  // namespace
}  // namespace tirrow
