// web_dom_overlay: the game inside a host web page.
//
//  [X] the state record as ASCII JSON text (json_text), byte for byte what the page expects
//  [X] BrowserOverlayBridge: the page object looked up on every call, every call
//      guarded, and a state text sent only when it changed
//  [X] ContentBlock: a text the page lays over the canvas, its colours as CSS
//  [X] CapturingScreenOps: the screen operations recording what the page
//      shows instead of drawing it; the prompt becomes a content block; the
//      plug records only while it describes a frame, never while it draws one
//  [X] WebDomOverlay: the engine's PagePlug, given to the game at construction:
//      one page action before each update, the state record after each frame
//      drawn (an unchanged frame's record is the one the page already has)
//  [X] _build_payload
//  [X] the game's way into its screens of players (P on the title screen)
//      opens the page's own instead
//
// Everything here is plain C++ and is tested on the desktop with a fake page;
// only the browser page reader of the web build's platform file speaks to the
// real page.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "json_text.hpp"
#include "constants.hpp"
#include "page_plug.hpp"
#include "platform_utils.hpp"
#include "senior_helpers.hpp"
#include "ui.hpp"

namespace tirrow {

// ---------------------------------------------------------------------------
// Content blocks
// ---------------------------------------------------------------------------

// A style value of a content block: a number, a text or a colour.
using StyleValue = std::variant<long long, double, std::string, Color>;
using StyleEntries = std::vector<std::pair<std::string, StyleValue>>;

// One text that the host page lays out over the canvas, in logical pixels.
struct ContentBlock {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    std::string text;
    StyleEntries style;  // colours already converted to "#rrggbb" texts
};

// "#rrggbb" for a colour; any other value unchanged.
StyleValue _css_color(const StyleValue& value);

// ---------------------------------------------------------------------------
// JSON
// ---------------------------------------------------------------------------

Json content_block_json(const ContentBlock& block);

// ---------------------------------------------------------------------------
// Host page
// ---------------------------------------------------------------------------

// The page object is found through a HostPageLookup (platform_utils): the
// browser's own page in the web build, a fake one in tests.
class BrowserOverlayBridge {
public:
    explicit BrowserOverlayBridge(HostPageLookup lookup);

    void focus();
    std::optional<std::string> consume_action();
    void sync(const Json& payload);
    void open_players();

    std::optional<std::string> _cache;  // the last text handed to the page

private:
    HostPage* page() const;
    HostPageLookup lookup_;
};

// ---------------------------------------------------------------------------
// Frame capture
// ---------------------------------------------------------------------------

struct HudRecord {
    Lines left_lines;
    std::string center_line;
    Lines right_lines;
};

struct ModalRecord {
    std::string modalKicker;
    std::string modalTitle;
    std::string modalBody;
    Lines modalLines;
    std::string primaryAction;
    std::string primaryLabel;
    std::string secondaryAction;
    std::string secondaryLabel;
};

ModalRecord level_complete_modal(const Lines& lines);
ModalRecord game_complete_modal(const Lines& lines);
ModalRecord guide_modal();

struct FrameCapture {
    std::optional<HudRecord> hud;
    std::string toast;
    std::optional<ModalRecord> modal;
    std::vector<ContentBlock> blocks;  // the texts the page lays over the canvas
    std::optional<PracticeWeek> week;  // the title screen's days played this week
};

// A block of a text over the canvas, added unless the text is empty.
void add_content_block(FrameCapture& capture, Rect rect, const std::string& text,
                       StyleEntries style);

class CapturingScreenOps : public ScreenOps {
public:
    CapturingScreenOps(const Settings& settings, FrameCapture& capture)
        : settings_(settings), capture_(capture) {}
    // While off, the calls record nothing. The plug records only a frame's
    // description: the drawing of a frame's parts calls these too, and what
    // they would record is never sent.
    void set_recording(bool on) { recording_ = on; }
    // The page shows its own title screen and chooses who plays itself.
    // Its title screen's week comes from the state record.
    void draw_menu(const std::optional<std::string>&, const PracticeWeek& week) override;
    void draw_players(const PlayersView&) override {}
    void draw_name_entry(const NameEntryView&) override {}
    void draw_top_bar(const Lines& left_lines, const std::optional<std::string>& center_line,
                      const std::optional<Lines>& right_lines) override;
    void draw_feedback(const std::string& text, Color color) override;
    void draw_level_complete(const Lines& summary_lines, bool is_last_level) override;
    void draw_game_complete(const Lines& summary_lines) override;
    void draw_license(int scroll_offset) override;
    // Hands the prompt to the page as the frame's content block.
    void draw_prompt(const Rect& panel, const std::string& text) override;

private:
    Settings settings_;
    FrameCapture& capture_;
    bool recording_ = true;
};

// The host page as the engine's plug, for the whole run.
class WebDomOverlay : public PagePlug {
public:
    WebDomOverlay(const Settings& settings, HostPageLookup lookup);

    ScreenOps& screen_ops() override { return capture_ops; }
    // The page's toast is read at a glance: it stays half a second.
    int toast_frames() const override;
    std::optional<std::string> take_action() override;
    // The keys are the game's again once a button took the player on; the
    // guide's dialog keeps the focus it takes itself.
    void action_applied(const PlayerCommand& command) override;
    bool wants_every_frame() const override { return !bridge._cache; }
    // The record comes from the frame's whole view: the parts drawn again
    // may hold none of its texts.
    void frame_shown(const FrameView& view) override;
    // The page chooses who plays on screens of its own; the game's, which
    // it does not show, would leave it blank. A page that cannot open its
    // own leaves the title screen as it is.
    bool open_players() override;

    BrowserOverlayBridge bridge;
    FrameCapture _tessel_overlay_capture;
    CapturingScreenOps capture_ops;
};

// The plug for the host page, or nothing where there is none: the desktop
// build has none unless a page lookup is given (tests give one).
std::unique_ptr<PagePlug> web_dom_overlay(const Settings& settings,
                                          std::optional<HostPageLookup> lookup = std::nullopt);

// The 17-field state record of a frame in `state`.
Json _build_payload(GameState state, const FrameCapture& capture);

}  // namespace tirrow
