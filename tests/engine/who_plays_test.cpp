// Who plays, on the desktop: the players' screen and the name field driven by
// the player's own keys, text and presses; each player's games in their own file.
//
// [SECTION] CHOOSING AND ADDING
// [SECTION] RENAMING
// [SECTION] THE PLAYERS' SCREEN
// [SECTION] THE PAGE'S COMMANDS
#include <gtest/gtest.h>

#include "support/game_fixture.hpp"

using namespace tirrow;
using namespace tirrow::testing;

namespace {

class WhoPlaysTest : public GameTest {
protected:
    static void type(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", text.c_str());
        push(e);
    }
    static void compose(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        std::snprintf(e.edit.text, sizeof e.edit.text, "%s", text.c_str());
        push(e);
    }
    static void release(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    void tap(const Rect& r) {
        click(r.centerx(), r.centery());
        release(r.centerx(), r.centery());
        step();
    }

    // From the title screen: the players' screen, "새 사람 추가", the name, Enter.
    void add_by_keys(const std::string& name) {
        key(SDLK_p);
        step();
        ASSERT_EQ(game->state(), GameState::players);
        key(SDLK_END);  // the last player, or "새 사람 추가" when there is none
        key(SDLK_DOWN);
        key(SDLK_RETURN);
        step();
        ASSERT_EQ(game->state(), GameState::name_entry);
        type(name);
        key(SDLK_RETURN);
        step();
    }

    // One game of one wrong pick, then Escape: one "stopped" row.
    void play_one_pick() {
        key(SDLK_SPACE);
        step();
        pick_by_keys(wrong_cell());
        key(SDLK_ESCAPE);
        step();
        ASSERT_EQ(game->state(), GameState::menu);
    }

    std::filesystem::path file_of(const std::string& folder) const {
        const auto name = Game::class_settings_of_game().SESSION_NAME + "_sessions.csv";
        return folder.empty() ? log_dir / name : log_dir / std::filesystem::u8path(folder) / name;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] CHOOSING AND ADDING
// ---------------------------------------------------------------------------

TEST_F(WhoPlaysTest, EachPlayersGamesGoToTheirOwnFileAndTheLastChosenPlaysNext) {
    add_by_keys("김영희");
    ASSERT_EQ(game->state(), GameState::menu);
    EXPECT_EQ(game->current_player(), "김영희");
    play_one_pick();

    add_by_keys("  박철수 ");  // trimmed
    EXPECT_EQ(game->current_player(), "박철수");
    play_one_pick();

    // "이름 없이 하기" by a press on its button.
    key(SDLK_p);
    step();
    tap(inside().renderer().players_layout().anonymous_button);
    EXPECT_EQ(game->state(), GameState::menu);
    EXPECT_FALSE(game->current_player());
    play_one_pick();

    for (const std::string folder : {"김영희", "박철수", ""}) {
        SCOPED_TRACE(folder.empty() ? "이름 없이" : folder);
        const auto rows = session_rows(file_of(folder));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][1], "stopped");
        EXPECT_EQ(rows[0][8], "1");
    }

    // The list shows the last played first; choosing 김영희 is remembered for the next start.
    key(SDLK_p);
    step();
    ASSERT_EQ(game->frame_view().players->players.size(), 2u);
    EXPECT_EQ(game->frame_view().players->players[0].name, "박철수");
    EXPECT_EQ(game->frame_view().players->players[0].initial, "박");
    key(SDLK_HOME);
    key(SDLK_DOWN);
    key(SDLK_RETURN);
    step();
    EXPECT_EQ(game->current_player(), "김영희");
    game.reset();
    game = make_game(ScreenSize{1440, 900});
    EXPECT_EQ(game->current_player(), "김영희");
    EXPECT_EQ(game->frame_view().player, "김영희");
}

// A refusal reads the same in the name field and in the page's answer, with
// what its line names filled in.
TEST_F(WhoPlaysTest, ARefusalIsTheSameLineOnTheFieldAndForThePage) {
    using K = PlayerCommand::Kind;
    ASSERT_TRUE(game->apply(PlayerCommand{K::add_named, 0, "김영희"}));
    struct Case {
        std::string typed;
        std::string_view line;
    };
    const Case cases[] = {
        {std::string(21, 'x'), "이름은 20자까지 쓸 수 있습니다. 지금은 21자입니다."},
        {"a:b", "이름에는 : 글자를 쓸 수 없습니다."},
        {"김영희\u200D", "\u2018김영희\u2019 님이 이미 있습니다. 다른 이름을 적어 주세요."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        add_by_keys(c.typed);
        EXPECT_EQ(inside().who_plays().name_field().problem, c.line);
        key(SDLK_ESCAPE);
        key(SDLK_ESCAPE);
        step();
        ASSERT_EQ(game->state(), GameState::menu);
        EXPECT_FALSE(game->apply(PlayerCommand{K::add_named, 0, c.typed}));
        EXPECT_EQ(game->player_change().problem, std::optional<std::string>(c.line));
    }
}

TEST_F(WhoPlaysTest, ARefusedNameSaysWhyAndCreatesNothing) {
    const std::string refused[] = {"CON", "a/b", "..", "이름.", std::string(21, 'x')};
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        game = make_game(ScreenSize{1440, 900});
        add_by_keys(name);
        EXPECT_EQ(game->state(), GameState::name_entry);
        EXPECT_FALSE(inside().who_plays().name_field().problem.empty());
        EXPECT_EQ(game->frame_view().name_entry->problem,
                  inside().who_plays().name_field().problem);
        EXPECT_TRUE(game->player_book().players().empty());
        key(SDLK_ESCAPE);
        step();
        EXPECT_EQ(game->state(), GameState::players);
    }
    // Only the players' file may be there; no folder was made.
    for (const auto& entry : std::filesystem::directory_iterator(log_dir))
        EXPECT_FALSE(entry.is_directory()) << entry.path();
}

TEST_F(WhoPlaysTest, TheFieldShowsTheSyllableBeingComposedAndBackspaceErasesACharacter) {
    key(SDLK_p);
    step();
    key(SDLK_LEFT);  // from "이름 없이 하기" to "새 사람 추가"
    key(SDLK_RETURN);
    step();
    type("김영");
    compose("ㅎ");
    step();
    EXPECT_EQ(game->frame_view().name_entry->text, "김영");
    EXPECT_EQ(game->frame_view().name_entry->composing, "ㅎ");
    compose("희");
    type("희");  // the input method gives the syllable when it is done
    key(SDLK_BACKSPACE);
    step();
    EXPECT_EQ(inside().who_plays().name_field().typed, "김영");
    EXPECT_TRUE(inside().who_plays().name_field().composing.empty());
    type("희");
    key(SDLK_RETURN);
    step();
    EXPECT_EQ(game->current_player(), "김영희");
}

// ---------------------------------------------------------------------------
// [SECTION] RENAMING
// ---------------------------------------------------------------------------

TEST_F(WhoPlaysTest, APlayerIsRenamedWithTheirRecords) {
    add_by_keys("김영히");
    play_one_pick();
    key(SDLK_p);
    step();
    key(SDLK_HOME);
    key(SDLK_RIGHT);  // the player's "이름 고치기"
    key(SDLK_RETURN);
    step();
    ASSERT_EQ(game->state(), GameState::name_entry);
    EXPECT_EQ(inside().who_plays().name_field().typed, "김영히");
    key(SDLK_BACKSPACE);
    type("희");
    key(SDLK_RETURN);
    step();
    EXPECT_EQ(game->state(), GameState::players);
    EXPECT_EQ(game->current_player(), "김영희");
    EXPECT_FALSE(std::filesystem::exists(file_of("김영히")));
    EXPECT_EQ(session_rows(file_of("김영희")).size(), 1u);
    // The next game of the renamed player goes on in the same file.
    key(SDLK_ESCAPE);
    step();
    play_one_pick();
    EXPECT_EQ(session_rows(file_of("김영희")).size(), 2u);
}

// Rows kept back while a player's folder failed wait for it; renamed
// meanwhile, the player takes them along, and no folder of the old name
// comes back to show a second player.
TEST_F(WhoPlaysTest, RowsWaitingForARenamedPlayerGoToTheirNewFolder) {
    using K = PlayerCommand::Kind;
    struct Case {
        const char* what;
        bool renamed_plays;  // the renamed player plays on, or another one does
        std::size_t rows;    // in the new folder at the end
    };
    const Case cases[] = {
        {"another player plays on", false, 1},
        {"the renamed player plays on", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.reset();
        std::filesystem::remove_all(log_dir);
        game = make_game(ScreenSize{1440, 900});
        ASSERT_TRUE(game->apply({K::add_named, 0, "김영히"}));
        // A folder where the sessions file should be: the game's row is kept.
        std::filesystem::create_directories(file_of("김영히"));
        ::testing::internal::CaptureStderr();
        play_one_pick();
        ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(game->unsaved_rows().size(), 1u);
        if (!c.renamed_plays) {
            ASSERT_TRUE(game->apply({K::add_named, 0, "박철수"}));
        }

        ASSERT_TRUE(game->apply({K::rename_named, 0, "김영희", "김영히"}));
        std::filesystem::remove(file_of("김영희"));  // the way is clear again
        play_one_pick();

        EXPECT_FALSE(std::filesystem::exists(log_dir / std::filesystem::u8path("김영히")));
        EXPECT_EQ(session_rows(file_of("김영희")).size(), c.rows);
        EXPECT_TRUE(game->unsaved_rows().empty());
        // As the next start reads the folder.
        std::vector<std::string> names;
        const PlayerBook book(log_dir, Game::class_settings_of_game().SESSION_NAME);
        for (const Player& player : book.players()) names.push_back(player.name);
        const std::vector<std::string> expected =
            c.renamed_plays ? std::vector<std::string>{"김영희"}
                            : std::vector<std::string>{"박철수", "김영희"};
        EXPECT_EQ(names, expected);
    }
}

TEST_F(WhoPlaysTest, APlayerRenamedInAnotherCopyPlaysOnUnderTheNewNameInOneFolder) {
    // Another copy over the same folder (a second window, a tablet sharing
    // it) renames the player this one has chosen, before or after a game here.
    using K = PlayerCommand::Kind;
    for (const bool played_before : {false, true}) {
        SCOPED_TRACE(played_before ? "after a game here" : "before any game here");
        game.reset();
        std::filesystem::remove_all(log_dir);
        game = make_game(ScreenSize{1440, 900});
        ASSERT_TRUE(game->apply({K::add_named, 0, "김영희"}));
        if (played_before) play_one_pick();
        PlayerBook other(log_dir, Game::class_settings_of_game().SESSION_NAME);
        ASSERT_TRUE(other.rename("김영희", "김영자").accepted());
        play_one_pick();

        EXPECT_FALSE(std::filesystem::exists(log_dir / std::filesystem::u8path("김영희")));
        EXPECT_EQ(session_rows(file_of("김영자")).size(), played_before ? 2u : 1u);
        EXPECT_EQ(game->current_player(), "김영자");
        const PlayerBook book(log_dir, Game::class_settings_of_game().SESSION_NAME);
        ASSERT_EQ(book.players().size(), 1u);
        EXPECT_EQ(book.players().front().name, "김영자");
    }
}

// ---------------------------------------------------------------------------
// [SECTION] THE PLAYERS' SCREEN
// ---------------------------------------------------------------------------

TEST_F(WhoPlaysTest, AHundredPlayersScrollByKeysWheelAndDrag) {
    for (int i = 0; i < 100; ++i) inside().who_plays().book().add("사람" + std::to_string(i));
    key(SDLK_p);
    step();
    const PlayersLayout layout = inside().renderer().players_layout();
    key(SDLK_END);
    step();
    PlayersView view = *game->frame_view().players;
    EXPECT_EQ(view.focus, 99);
    EXPECT_EQ(view.first_row, 100 - layout.visible_rows);  // the focused player is in view
    wheel(3);  // away from the player: the list moves down
    step();
    EXPECT_EQ(game->frame_view().players->first_row, 100 - layout.visible_rows - 3);
    // A finger drawn up the list by two rows scrolls it, and picks no one.
    const Rect row = layout.row(1);
    click(row.centerx(), row.centery());
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = row.centerx();
    move.motion.y = row.centery() - 2 * layout.row_step;
    move.motion.state = SDL_BUTTON_LMASK;
    push(move);
    release(row.centerx(), row.centery() - 2 * layout.row_step);
    step();
    EXPECT_EQ(game->state(), GameState::players);
    EXPECT_EQ(game->frame_view().players->first_row, 100 - layout.visible_rows - 1);
    // A tap on a row picks that player.
    const int first = game->frame_view().players->first_row;
    tap(layout.row(0));
    EXPECT_EQ(game->state(), GameState::menu);
    EXPECT_EQ(game->current_player(), game->player_book().players()[0].name);
    EXPECT_NE(first, 0);
}

TEST_F(WhoPlaysTest, GoingBackLeavesThePlayersScreenWithNobodyChosen) {
    // Opened by mistake on a touch screen, the screen is left by "돌아가기"
    // as by Escape: who plays, the order and the players' file stay as they were.
    const auto lift_finger = [](const Rect& r) {
        SDL_Event e{};
        e.type = SDL_FINGERUP;
        e.tfinger.x = static_cast<float>(r.centerx()) / 1440;
        e.tfinger.y = static_cast<float>(r.centery()) / 900;
        push(e);
    };
    struct Case {
        const char* way;
        std::function<void(const PlayersLayout&)> go_back;
    };
    const Case cases[] = {
        {"a click", [this](const PlayersLayout& layout) { tap(layout.back_button); }},
        {"a finger",
         [&](const PlayersLayout& layout) {
             const Rect& r = layout.back_button;
             finger(static_cast<float>(r.centerx()) / 1440, static_cast<float>(r.centery()) / 900);
             lift_finger(r);
             step();
         }},
        // From the player who plays now: down the list to "새 사람 추가", then right.
        {"the keys",
         [this](const PlayersLayout&) {
             for (SDL_Keycode k : {SDLK_DOWN, SDLK_DOWN, SDLK_RIGHT, SDLK_RIGHT, SDLK_RETURN})
                 key(k);
             step();
         }},
        {"Escape",
         [this](const PlayersLayout&) {
             key(SDLK_ESCAPE);
             step();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        std::filesystem::remove_all(log_dir);
        game = make_game(ScreenSize{1440, 900});
        for (const char* name : {"박철수", "김영희"}) inside().who_plays().book().add(name);
        game->choose_player("박철수");
        const std::string players_file = read_file(log_dir / "players.tsv");
        key(SDLK_p);
        step();
        ASSERT_EQ(game->state(), GameState::players);
        c.go_back(inside().renderer().players_layout());
        EXPECT_EQ(game->state(), GameState::menu);
        EXPECT_EQ(game->current_player(), "박철수");
        EXPECT_EQ(read_file(log_dir / "players.tsv"), players_file);
        EXPECT_EQ(game->frame_view().player, "박철수");
    }
}

TEST_F(WhoPlaysTest, TheArrowsReachEveryButtonAndTheRingIsDrawnRoundTheFocusedOne) {
    for (const char* name : {"김영희", "박철수"}) inside().who_plays().book().add(name);
    key(SDLK_p);
    step();
    const PlayersLayout layout = inside().renderer().players_layout();
    // The buttons below the list follow the two players: 2, 3 and 4. Nobody
    // plays yet, so the focus starts on "이름 없이 하기".
    const Rect buttons[] = {layout.add_button, layout.anonymous_button, layout.back_button};
    ASSERT_EQ(game->frame_view().players->focus, 3);
    struct Move {
        SDL_Keycode key;
        int focus;
    };
    const Move moves[] = {
        {SDLK_RIGHT, 4}, {SDLK_RIGHT, 4},  // the last button stays the last
        {SDLK_LEFT, 3},  {SDLK_LEFT, 2},  {SDLK_LEFT, 2},  {SDLK_UP, 1},
        {SDLK_DOWN, 2},  {SDLK_RIGHT, 3}, {SDLK_RIGHT, 4},
    };
    SDL_Surface* s = game->screen();
    for (const Move& m : moves) {
        key(m.key);
        step();
        SCOPED_TRACE("focus " + std::to_string(m.focus));
        EXPECT_EQ(game->frame_view().players->focus, m.focus);
        // The ring lies just outside the focused button, in the gap beside it.
        for (int b = 0; b < 3; ++b) {
            SurfaceAccess access(s);
            Uint8 r = 0, g = 0, bl = 0;
            SDL_GetRGB(pixel_row(s, buttons[b].centery())[buttons[b].x - 4], s->format, &r, &g,
                       &bl);
            EXPECT_EQ((Color{r, g, bl}) == COLORS.ACCENT, m.focus == 2 + b) << "button " << b;
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] THE PAGE'S COMMANDS
// ---------------------------------------------------------------------------

// The host page's own players screen asks by name, through the same commands
// as everything else; a game under way refuses them all and changes nothing.
TEST_F(WhoPlaysTest, ThePageChoosesAddsAndRenamesByCommand) {
    using K = PlayerCommand::Kind;
    struct Case {
        const char* what;
        PlayerCommand command;
        bool done;
        std::optional<std::string> current;  // who plays afterwards
    };
    const Case cases[] = {
        {"a new player plays at once", {K::add_named, 0, " 김영희 "}, true, "김영희"},
        {"an empty name is refused", {K::add_named, 0, ""}, false, "김영희"},
        {"the one who plays, renamed, still plays",
         {K::rename_named, 0, "김영순", "김영희"},
         true,
         "김영순"},
        {"no name", {K::choose_named, 0, ""}, true, std::nullopt},
        {"an unknown name", {K::choose_named, 0, "박철수"}, false, std::nullopt},
        {"a known name", {K::choose_named, 0, "김영순"}, true, "김영순"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(game->apply(c.command), c.done);
        EXPECT_EQ(game->current_player(), c.current);
        if (c.command.kind != K::choose_named) {
            EXPECT_EQ(game->player_change().accepted(), c.done);
        }
    }

    key(SDLK_SPACE);
    step();
    ASSERT_TRUE(game->session_active());
    const std::filesystem::path file = sessions_file();
    for (const PlayerCommand& command :
         {PlayerCommand{K::choose_named}, PlayerCommand{K::add_named, 0, "박철수"},
          PlayerCommand{K::rename_named, 0, "김순자", "김영순"}}) {
        EXPECT_FALSE(game->apply(command));
        EXPECT_EQ(game->current_player(), std::optional<std::string>("김영순"));
    }
    EXPECT_FALSE(game->player_change().problem.value_or("").empty());

    // Closing the window stops the game under way, in its player's file.
    quit();
    EXPECT_FALSE(step());
    const auto rows = session_rows(file);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "stopped");
}
