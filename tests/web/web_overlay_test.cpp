// The host-page overlay driven on the desktop through a fake page object:
// the JSON text, the bridge's last-sent cache, the payload and the page actions.
//
// [SECTION] THE BRIDGE
// [SECTION] THE OVERLAY'S FRAMES
// [SECTION] THE PAGE'S ACTIONS
// [SECTION] ONE COMMAND FROM EVERY INPUT
#include <gtest/gtest.h>

#include <deque>

#include "support/game_fixture.hpp"
#include "web_dom_overlay.hpp"

using namespace tirrow;
using tirrow::testing::GameTest;
using tirrow::testing::session_rows;

namespace {

const std::string MENU_JSON =
    R"({"menuVisible": true, "hudVisible": false, "modalVisible": false, "blockPointer": true, )"
    R"("leftLines": [], "rightLines": [], "centerLine": "", "contentBlocks": [], "toastText": "", )"
    R"("modalKicker": "", "modalTitle": "", "modalBody": "", "modalLines": [], "primaryAction": "", )"
    R"("primaryLabel": "", "secondaryAction": "", "secondaryLabel": "", )"
    // The week of a Wednesday with no game yet.
    R"("weekDays": [{"name": "\uc6d4", "played": false, "today": false}, )"
    R"({"name": "\ud654", "played": false, "today": false}, )"
    R"({"name": "\uc218", "played": false, "today": true}, )"
    R"({"name": "\ubaa9", "played": false, "today": false}, )"
    R"({"name": "\uae08", "played": false, "today": false}, )"
    R"({"name": "\ud1a0", "played": false, "today": false}, )"
    R"({"name": "\uc77c", "played": false, "today": false}], "weekLine": ""})";

// The day the web games are played on: a Wednesday.
const LocalDateTime WEDNESDAY{2027, 1, 6, 10, 0, 0, 0};

class FakePage : public HostPage {
public:
    void focusCanvas() override {
        ++focus_calls;
        if (fail) throw std::runtime_error("page broke");
    }
    std::optional<std::string> consumeAction() override {
        if (fail) throw std::runtime_error("page broke");
        if (actions.empty()) return std::nullopt;
        std::string next = actions.front();
        actions.pop_front();
        return next;
    }
    void setState(const std::string& text) override {
        states.push_back(text);
        if (fail) throw std::runtime_error("page broke");
    }
    void openPlayers() override {
        ++players_opened;
        if (fail) throw std::runtime_error("page broke");
    }

    std::deque<std::string> actions;
    std::vector<std::string> states;
    int focus_calls = 0;
    int players_opened = 0;
    bool fail = false;
};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] THE BRIDGE
// ---------------------------------------------------------------------------

TEST(Json, ContentBlockKeepsItsKeyOrder) {
    const ContentBlock block{140,
                             126,
                             1160,
                             93,
                             "다른 하나를 찾아 주세요.",
                             {{"fontSize", 49LL},
                              {"fontWeight", 800LL},
                              {"color", Color{48, 54, 60}},
                              {"paddingX", 18LL},
                              {"paddingY", 8LL},
                              {"lineHeight", 1.2}}};
    EXPECT_EQ(
        content_block_json(block).dump(),
        R"({"x": 140, "y": 126, "w": 1160, "h": 93, "text": "\ub2e4\ub978 \ud558\ub098\ub97c )"
        R"(\ucc3e\uc544 \uc8fc\uc138\uc694.", "fontSize": 49, "fontWeight": 800, "color": "#30363c", )"
        R"("paddingX": 18, "paddingY": 8, "lineHeight": 1.2})");
}

TEST(Bridge, SendsOnlyChangedTextsAndSwallowsPageFailures) {
    FakePage page;
    HostPage* current = &page;
    BrowserOverlayBridge bridge([&] { return current; });
    const Json a(Json::Object{{"n", 1}});
    const Json b(Json::Object{{"n", 2}});

    bridge.sync(a);
    bridge.sync(a);
    EXPECT_EQ(page.states.size(), 1u);

    // A to B while the page is away, back to A before it returns: nothing to send.
    current = nullptr;
    bridge.sync(b);
    current = &page;
    bridge.sync(a);
    EXPECT_EQ(page.states.size(), 1u);

    // A failing setState: the same text is not offered again, a changed one is.
    page.fail = true;
    bridge.sync(b);
    bridge.sync(b);
    EXPECT_EQ(page.states.size(), 2u);
    EXPECT_FALSE(bridge.consume_action().has_value());
    bridge.focus();
    page.fail = false;
    bridge.sync(a);
    EXPECT_EQ(page.states.size(), 3u);

    // A replaced page object hears nothing until the payload changes.
    FakePage replacement;
    current = &replacement;
    bridge.sync(a);
    EXPECT_TRUE(replacement.states.empty());
    bridge.sync(b);
    EXPECT_EQ(replacement.states.size(), 1u);

    // No page: nothing is asked or sent.
    BrowserOverlayBridge lost([]() -> HostPage* { throw std::runtime_error("no window"); });
    lost.sync(a);
    lost.focus();
    EXPECT_FALSE(lost.consume_action().has_value());
    EXPECT_FALSE(lost._cache.has_value());
}

// ---------------------------------------------------------------------------
// [SECTION] THE OVERLAY'S FRAMES
// ---------------------------------------------------------------------------

// Games made as the web build makes them, on a page found through a lookup.
class WebGameTest : public GameTest {
protected:
    std::unique_ptr<Game> make_web_game(HostPageLookup lookup) {
        const ScreenSize size{1440, 900};
        return make_game(size, 42, web_dom_overlay(Settings::for_screen(size), std::move(lookup)));
    }
};

class OverlayTest : public WebGameTest {
protected:
    void SetUp() override {
        clock = wall_clock_at(WEDNESDAY);
        WebGameTest::SetUp();
        game = make_web_game(HostPageLookup([this] { return &page; }));
    }
    const std::string& last() const { return page.states.back(); }
    void act(const std::string& action) {
        page.actions.push_back(action);
        step();
    }
    FakePage page;
};

TEST_F(OverlayTest, TheMenuFrameIsTheOneLineRecord) {
    step();
    ASSERT_EQ(page.states.size(), 1u);
    EXPECT_EQ(last(), MENU_JSON);
    step();
    EXPECT_EQ(page.states.size(), 1u);  // an unchanged screen costs the page nothing
}

TEST_F(OverlayTest, TheTitlesWeekIsStampedByAGameJustPlayed) {
    act("start");
    game->apply({PlayerCommand::Kind::pick, odd()});
    steps(30);
    key(SDLK_ESCAPE);
    step();
    ASSERT_EQ(game->state(), GameState::menu);
    EXPECT_NE(last().find(R"({"name": "\uc218", "played": true, "today": true})"),
              std::string::npos);
    EXPECT_NE(last().find(R"({"name": "\uc6d4", "played": false, "today": false})"),
              std::string::npos);
    // "이번 주 1일 연습했습니다."
    EXPECT_NE(
        last().find(
            R"("weekLine": "\uc774\ubc88 \uc8fc 1\uc77c \uc5f0\uc2b5\ud588\uc2b5\ub2c8\ub2e4."})"),
        std::string::npos);
}

TEST_F(OverlayTest, AWaitingQuestionCostsThePageAndTheCanvasNothing) {
    step();
    act("start");
    const std::size_t states = page.states.size();
    const std::uint64_t presents = game->frames_presented();
    steps(30);
    EXPECT_EQ(page.states.size(), states);
    EXPECT_EQ(game->frames_presented(), presents);
    // A pick changes both in the frame that takes it, and the toast's end again.
    game->apply({PlayerCommand::Kind::pick, odd()});
    step();
    EXPECT_EQ(page.states.size(), states + 1);
    EXPECT_EQ(game->frames_presented(), presents + 1);
    EXPECT_NE(last().find(R"("toastText": "\ucc3e\uc558\uc2b5\ub2c8\ub2e4.")"), std::string::npos);
    steps(game->toast().feedback_timer);
    EXPECT_EQ(page.states.size(), states + 2);
    EXPECT_EQ(game->frames_presented(), presents + 2);
    EXPECT_NE(last().find(R"("toastText": "")"), std::string::npos);
}

// The page shows its own title while the game opens, so the game's first
// picture may wait a frame: the first frame then is no longer than the others.
TEST_F(OverlayTest, TheFirstPictureReachesTheCanvasAFrameAfterTheFirstRecord) {
    step();
    EXPECT_EQ(page.states, std::vector<std::string>{MENU_JSON});
    EXPECT_EQ(game->frames_presented(), 0u);
    step();
    EXPECT_EQ(page.states.size(), 1u);
    EXPECT_EQ(game->frames_presented(), 1u);
    steps(5);
    EXPECT_EQ(game->frames_presented(), 1u);
}

// Opened a step at a time, the game is the one opened at once: the same
// first record, and the row of a game an earlier run left open.
TEST_F(OverlayTest, AGameOpenedInStepsIsTheGameOpenedAtOnce) {
    act("start");
    game->apply({PlayerCommand::Kind::pick, odd()});
    game.reset();  // left mid-game
    EngineSeams seams;
    seams.random = LevelManager::Random{42};
    seams.clock = clock;
    const ScreenSize size{1440, 900};
    game = std::make_unique<Game>(
        Settings::for_screen(size), log_dir, seams,
        web_dom_overlay(Settings::for_screen(size), HostPageLookup([this] { return &page; })),
        Game::OpenInSteps{});
    page.states.clear();
    int steps_taken = 1;
    while (!game->start_step()) ++steps_taken;
    EXPECT_GT(steps_taken, 1);
    EXPECT_TRUE(game->opened());
    EXPECT_TRUE(game->start_step());
    EXPECT_TRUE(page.states.empty()) << "nothing reaches the page while the game opens";
    step();
    ASSERT_EQ(page.states.size(), 1u);
    EXPECT_NE(last().find(R"("menuVisible": true)"), std::string::npos);
    const auto rows = session_rows(sessions_file());
    ASSERT_EQ(rows.size(), 1u);
}

TEST_F(OverlayTest, UntilThePageTakesARecordEveryFrameMakesOne) {
    // The page object may appear after the game's first frames.
    HostPage* current = nullptr;
    game = make_web_game(HostPageLookup([&current] { return current; }));
    steps(3);
    current = &page;
    step();
    ASSERT_EQ(page.states.size(), 1u);
    EXPECT_EQ(last(), MENU_JSON);
}

TEST_F(OverlayTest, APlayingFrameCarriesTheHudAndThePromptBlock) {
    act("start");
    EXPECT_EQ(game->state(), GameState::playing);
    EXPECT_EQ(page.focus_calls, 1);
    const std::string expected =
        R"({"menuVisible": false, "hudVisible": true, "modalVisible": false, "blockPointer": false, )"
        R"("leftLines": ["\ub2e8\uacc4 1", "\ubb38\ud56d 1 / 5"], "rightLines": ["\uc810\uc218 0"], )"
        R"("centerLine": "\ub2e4\ub978 \ud558\ub098\ub97c \ucc3e\uc544 \uc8fc\uc138\uc694.", )"
        R"("contentBlocks": [{"x": 140, "y": 126, "w": 1160, "h": 93, )"
        R"("text": "\ub2e4\ub978 \ud558\ub098\ub97c \ucc3e\uc544 \uc8fc\uc138\uc694.", "fontSize": 49, )"
        R"("fontWeight": 800, "color": "#30363c", "paddingX": 18, "paddingY": 8, "lineHeight": 1.2}], )"
        R"("toastText": "", "modalKicker": "", "modalTitle": "", "modalBody": "", "modalLines": [], )"
        R"("primaryAction": "", "primaryLabel": "", "secondaryAction": "", "secondaryLabel": "", )"
        R"("weekDays": [], "weekLine": ""})";
    EXPECT_EQ(last(), expected);
    // The canvas shows the board but not the prompt's text or the top bar.
    Uint8 r, g, b;
    SDL_GetRGB(reinterpret_cast<Uint32*>(static_cast<Uint8*>(game->screen()->pixels) +
                                         50 * game->screen()->pitch)[30],
               game->screen()->format, &r, &g, &b);
    EXPECT_EQ((Color{r, g, b}), COLORS.BACKGROUND);
}

// The record comes from the frame's description alone: the screen operations
// that draw a frame's parts record nothing, which would be thrown away.
TEST(Overlay, DrawingRecordsNothingOnlyTheDescriptionDoes) {
    FakePage page;
    WebDomOverlay overlay(Settings::for_screen(ScreenSize{1440, 900}),
                          HostPageLookup([&page] { return &page; }));
    ScreenOps& ops = overlay.screen_ops();
    ops.draw_top_bar({"단계 1"}, std::string("다른 하나를 찾아 주세요."), Lines{"점수 0"});
    ops.draw_prompt(Rect{140, 126, 1160, 93}, "다른 하나를 찾아 주세요.");
    ops.draw_feedback("맞았습니다.", COLORS.SUCCESS);
    ops.draw_license(0);
    const FrameCapture& capture = overlay._tessel_overlay_capture;
    EXPECT_FALSE(capture.hud);
    EXPECT_TRUE(capture.blocks.empty());
    EXPECT_TRUE(capture.toast.empty());
    EXPECT_FALSE(capture.modal);
    EXPECT_TRUE(page.states.empty());
}

TEST_F(OverlayTest, TheToastShowsWhileItsTimerRuns) {
    act("start");
    const std::size_t before = page.states.size();
    step();
    EXPECT_EQ(page.states.size(), before);  // a waiting question sends nothing
    pick_by_keys(odd());
    EXPECT_NE(last().find(R"("toastText": "\ucc3e\uc558\uc2b5\ub2c8\ub2e4.")"), std::string::npos);
    EXPECT_EQ(game->toast().feedback_timer, 30 - 1);
    steps(28);
    EXPECT_NE(last().find(R"("toastText": "\u)"), std::string::npos);
    step();  // frame 30 already shows the next question
    EXPECT_NE(last().find(R"("toastText": "")"), std::string::npos);
    EXPECT_NE(last().find(R"(\ubb38\ud56d 2 / 5)"), std::string::npos);
}

TEST_F(OverlayTest, DialogsCarryTheirButtons) {
    act("start");
    for (int q = 0; q < 5; ++q) {
        game->apply({PlayerCommand::Kind::pick, q == 2 ? wrong_cell() : odd()});
        steps(30);
    }
    ASSERT_EQ(game->state(), GameState::level_complete);
    EXPECT_EQ(
        last(),
        R"({"menuVisible": false, "hudVisible": false, "modalVisible": true, "blockPointer": true, )"
        R"("leftLines": [], "rightLines": [], "centerLine": "", "contentBlocks": [], "toastText": "", )"
        R"("modalKicker": "ROUND CLEAR", "modalTitle": "\ub2e8\uacc4\ub97c \ub9c8\ucce4\uc2b5\ub2c8\ub2e4", )"
        R"("modalBody": "\ub2e4\uc74c \ub2e8\uacc4 \ubc84\ud2bc\uc774\ub098 \uc2a4\ud398\uc774\uc2a4\ubc14\ub85c )"
        R"(\uacc4\uc18d \uc9c4\ud589\ud560 \uc218 \uc788\uc2b5\ub2c8\ub2e4.", )"
        R"("modalLines": ["\uc774\ubc88 \ub2e8\uacc4\uc5d0\uc11c \ucc3e\uc740 \uadf8\ub9bc 4 / 5"], )"
        R"("primaryAction": "next", "primaryLabel": "\ub2e4\uc74c \ub2e8\uacc4", )"
        R"("secondaryAction": "menu", "secondaryLabel": "\uba54\uc778\uc73c\ub85c", )"
        R"("weekDays": [], "weekLine": ""})");

    // "next" acts in the same frame: its payload already shows level 2.
    act("next");
    EXPECT_NE(last().find(R"(["\ub2e8\uacc4 2", "\ubb38\ud56d 1 / 5"])"), std::string::npos);

    inside().set_state(GameState::guide);
    step();
    EXPECT_NE(last().find(R"("modalKicker": "GUIDE")"), std::string::npos);
    // The whole guide, the notice that the game does not diagnose or treat
    // dementia included, and a body that names the button by its label.
    EXPECT_NE(last().find(R"("modalLines": )" + Json::lines(guide_text_lines()).dump()),
              std::string::npos);
    EXPECT_NE(last().find(R"("modalBody": "\uba54\uc778\uc73c\ub85c \ubc84\ud2bc\uc774\ub098 Esc)"),
              std::string::npos);
    EXPECT_NE(last().find(R"(\uce58\ub9e4\ub97c \uc9c4\ub2e8\ud558\uac70\ub098)"),
              std::string::npos);
    EXPECT_NE(
        last().find(
            R"("primaryAction": "menu", "primaryLabel": "\uba54\uc778\uc73c\ub85c", "secondaryAction": "", "secondaryLabel": "")"),
        std::string::npos);
    wheel(-3);
    const std::size_t sent = page.states.size();
    step();
    EXPECT_EQ(page.states.size(), sent);  // scrolling the guide changes nothing on the page
}

// ---------------------------------------------------------------------------
// [SECTION] THE PAGE'S ACTIONS
// ---------------------------------------------------------------------------

TEST_F(OverlayTest, ActionsOnlyWhereTheirButtonBelongs) {
    struct Case {
        GameState state;
        std::string action;
        GameState to;
        int focus_calls;
    };
    const Case cases[] = {
        {GameState::menu, "next", GameState::menu, 0},
        {GameState::menu, "Start", GameState::menu, 0},
        {GameState::menu, "restart", GameState::menu, 0},
        {GameState::menu, "1", GameState::menu, 0},
        {GameState::menu, "", GameState::menu, 0},
        {GameState::playing, "start", GameState::playing, 0},
        {GameState::playing, "menu", GameState::playing, 0},
        {GameState::feedback, "start", GameState::feedback, 0},
        {GameState::feedback, "menu", GameState::feedback, 0},
        {GameState::guide, "menu", GameState::menu, 1},
        {GameState::menu, "guide", GameState::guide, 0},
        {GameState::playing, "guide", GameState::playing, 0},
        {GameState::level_complete, "guide", GameState::level_complete, 0},
        {GameState::game_complete, "menu", GameState::menu, 1},
        {GameState::menu, "start", GameState::playing, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(state_name(c.state)) + " + '" + c.action + "'");
        inside().set_state(GameState::menu);
        if (c.state == GameState::playing || c.state == GameState::feedback) act("start");
        if (c.state == GameState::feedback) game->apply({PlayerCommand::Kind::pick, 0});
        inside().set_state(c.state);
        page.focus_calls = 0;
        act(c.action);
        EXPECT_EQ(game->state(), c.to);
        EXPECT_EQ(page.focus_calls, c.focus_calls);
        game->stop_game();
    }
}

TEST_F(OverlayTest, MenuFromTheLevelSummaryWritesOneStoppedRowAndStartOpensANewSession) {
    act("start");
    for (int q = 0; q < 5; ++q) {
        game->apply({PlayerCommand::Kind::pick, odd()});
        steps(30);
    }
    act("menu");
    EXPECT_EQ(game->state(), GameState::menu);
    auto rows = session_rows(sessions_file());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "stopped");
    EXPECT_EQ(rows[0][7], "5");
    act("start");
    EXPECT_TRUE(game->session_active());
    EXPECT_EQ(game->total_found(), 0);
    // The guide and the finished game write nothing more.
    game->stop_game();
    inside().set_state(GameState::guide);
    act("menu");
    inside().set_state(GameState::game_complete);
    act("menu");
    EXPECT_EQ(session_rows(sessions_file()).size(), 2u);
}

TEST_F(OverlayTest, StartClearsAToastLeftByEscape) {
    act("start");
    game->apply({PlayerCommand::Kind::pick, wrong_cell()});
    key(SDLK_ESCAPE);
    step();
    ASSERT_EQ(game->state(), GameState::menu);
    EXPECT_EQ(game->toast().feedback_timer, 0);
    // Should a toast outlive its game all the same, the next game starts without it.
    inside().toast().feedback_timer = FEEDBACK_DURATION;
    act("start");
    EXPECT_EQ(game->toast().feedback_timer, 0);
    EXPECT_EQ(game->total_misses(), 0);
    EXPECT_NE(last().find(R"("toastText": "")"), std::string::npos);
}

TEST_F(OverlayTest, ThePagesStartAndMenuPutTheGuideBackAtItsTop) {
    // Escape leaves the guide where it was read to; the page's start and its
    // way back to the menu begin it again from the top.
    struct Case {
        const char* action;
        bool leave_by_key_first;
    };
    for (const Case& c : {Case{"menu", false}, Case{"start", true}}) {
        SCOPED_TRACE(c.action);
        inside().set_state(GameState::menu);
        act("guide");
        ASSERT_EQ(game->state(), GameState::guide);
        game->apply({PlayerCommand::Kind::scroll_end});
        const int read_to = game->guide().license_scroll_offset;
        ASSERT_GT(read_to, 0);
        if (c.leave_by_key_first) {
            key(SDLK_ESCAPE);
            step();
            ASSERT_EQ(game->state(), GameState::menu);
            EXPECT_EQ(game->guide().license_scroll_offset, read_to);
        }
        act(c.action);
        EXPECT_EQ(game->guide().license_scroll_offset, 0);
        game->stop_game();
    }
}

TEST_F(OverlayTest, TheWayToTheGamesPlayersScreenOpensThePagesInstead) {
    // The page shows none of the game's screens of players: entering one would
    // leave it blank while the canvas took keys and presses for it.
    const Rect players_button = inside().renderer().menu_layout().players_button;
    struct Case {
        const char* what;
        std::function<void()> ask;
        bool page_fails;
    };
    const Case cases[] = {
        {"P", [] { key(SDLK_p); }, false},
        {"a press on the canvas where the game's button lies",
         [&] { click(players_button.centerx(), players_button.centery()); }, false},
        {"P, with a page that cannot open its own", [] { key(SDLK_p); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePage fresh;
        game = make_web_game(HostPageLookup([&fresh] { return &fresh; }));
        step();
        fresh.fail = c.page_fails;
        c.ask();
        step();
        EXPECT_EQ(fresh.players_opened, 1);
        EXPECT_EQ(game->state(), GameState::menu);
        // The title screen as it was: no state for the page, no frame for the canvas.
        EXPECT_EQ(fresh.states, std::vector<std::string>{MENU_JSON});
        EXPECT_FALSE(game->frame_drawn());
        // Keys that would act on the game's screens of players act on the title's.
        key(SDLK_RETURN);
        step();
        EXPECT_EQ(game->state(), GameState::playing);
    }
    // On the desktop, with no page, P opens the game's own.
    game = make_game(ScreenSize{1440, 900});
    key(SDLK_p);
    step();
    EXPECT_EQ(game->state(), GameState::players);
}

TEST_F(OverlayTest, AFailingPageNeverStopsTheGame) {
    page.fail = true;
    key(SDLK_SPACE);
    step();
    EXPECT_EQ(game->state(), GameState::playing);
    key(SDLK_SPACE);
    step();
    EXPECT_EQ(game->state(), GameState::feedback);
}

TEST_F(GameTest, TheDesktopBuildIsLeftUntouched) {
    ScreenOps* before = inside().screen_ops();
    std::unique_ptr<PagePlug> page = web_dom_overlay(Settings::for_screen(ScreenSize{1440, 900}));
    EXPECT_EQ(page.get(), nullptr);
    game = make_game(ScreenSize{1440, 900}, 42, std::move(page));
    EXPECT_EQ(inside().screen_ops(), &inside().renderer());
    EXPECT_NE(before, nullptr);
}

// ---------------------------------------------------------------------------
// [SECTION] ONE COMMAND FROM EVERY INPUT
// ---------------------------------------------------------------------------

// One command, three ways of asking for it: the desktop's key, a press on the
// screen and the page's button all leave the game in the same state.
namespace {

// What a command leaves behind that the player or the sessions file would see.
struct After {
    GameState state;
    int level;
    int question;
    int toast;
    bool session;
    std::size_t rows;
    friend bool operator==(const After&, const After&) = default;
};

}  // namespace

TEST_F(WebGameTest, AKeyAPressAndAPageButtonAreOneCommand) {
    auto after = [&](Game& g) {
        const LevelInfo info = g.levels().get_level_info();
        return After{g.state(),          info.level,
                     info.question,      g.toast().feedback_timer,
                     g.session_active(), session_rows(g.logger().file_path()).size()};
    };
    auto finish_level = [](Game& g) {
        g.apply(PlayerCommand{PlayerCommand::Kind::start_game});
        for (int q = 0; q < 5; ++q) {
            g.apply({PlayerCommand::Kind::pick, g.levels().get_current_trial()->odd_index});
            while (g.state() == GameState::feedback) g.frame();
        }
    };
    struct Case {
        const char* what;
        std::function<void(Game&)> setup;
        SDL_Keycode key;
        bool by_press;  // the screen takes a press for it
        std::string action;
    };
    const Case cases[] = {
        {"start, over a toast left behind",
         [](Game& g) {
             MultiSelectGame::Toast& toast = EngineTestAccess(g).toast();
             toast.feedback_timer = FEEDBACK_DURATION, toast.feedback_text = "찾았습니다.";
         },
         SDLK_SPACE, true, "start"},
        {"the guide from the title screen", [](Game&) {}, SDLK_i, false, "guide"},
        {"the next level", finish_level, SDLK_SPACE, true, "next"},
        {"the finished game's screen to the title screen",
         [](Game& g) { EngineTestAccess(g).set_state(GameState::game_complete); }, SDLK_SPACE, true,
         "menu"},
        {"the guide to the title screen",
         [](Game& g) { EngineTestAccess(g).set_state(GameState::guide); }, SDLK_ESCAPE, true,
         "menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<After> seen;
        for (int way = 0; way < 3; ++way) {
            if (way == 1 && !c.by_press) continue;
            std::filesystem::remove_all(log_dir);
            FakePage page;
            game = way == 2 ? make_web_game(HostPageLookup([&page] { return &page; }))
                            : make_game(ScreenSize{1440, 900});
            c.setup(*game);
            step();
            if (way == 0) key(c.key);
            if (way == 1) click(720, 450);
            if (way == 2) page.actions.push_back(c.action);
            step();
            seen.push_back(after(*game));
        }
        for (const After& a : seen) EXPECT_EQ(a, seen.front()) << static_cast<int>(a.state);
        EXPECT_NE(seen.front().state, GameState::game_complete);
    }
}
