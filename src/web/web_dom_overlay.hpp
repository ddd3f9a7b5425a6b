// web_dom_overlay: the game inside a host web page.
//
//  [X] the state record as ASCII JSON text (json_text), byte for byte what the page expects
//  [X] BrowserOverlayBridge: the page object looked up on every call, every call
//      guarded, and a state text sent only when it changed
//  [X] CapturingScreenOps: the screen operations recording what the page
//      shows instead of drawing it; the prompt becomes a content block
//  [X] apply_web_dom_overlay: wraps update (one page action first) and draw
//      (the state record last, built only for a frame that changed: an
//      unchanged frame's record is the one the page already has)
//  [X] _build_payload and _handle_action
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
#include "multi_select_engine.hpp"

namespace tirrow {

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
};

class CapturingScreenOps : public ScreenOps {
public:
    CapturingScreenOps(MultiSelectGame& game, FrameCapture& capture)
        : game_(game), capture_(capture) {}
    // The page shows its own title screen and chooses who plays itself.
    void draw_menu(const std::optional<std::string>&) override {}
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
    MultiSelectGame& game_;
    FrameCapture& capture_;
};

// What the installation adds to the game for the rest of the run.
class WebDomOverlay : public EngineExtension {
public:
    WebDomOverlay(MultiSelectGame& game, HostPageLookup lookup);

    // The page chooses who plays on screens of its own; the game's, which
    // it does not show, would leave it blank. A page that cannot open its
    // own leaves the title screen as it is.
    bool open_host_players() override;

    BrowserOverlayBridge bridge;
    FrameCapture _tessel_overlay_capture;
    CapturingScreenOps capture_ops;
    std::function<void()> engine_update;
    std::function<void()> engine_draw;
};

// Prepares the game for the host page and returns it. The desktop build leaves
// it untouched unless a page lookup is given (tests give one).
MultiSelectGame& apply_web_dom_overlay(MultiSelectGame& game, std::string_view bundle_key,
                                       std::optional<HostPageLookup> lookup = std::nullopt);

// The overlay installed on a game, or nullptr.
WebDomOverlay* web_overlay_of(MultiSelectGame& game);

// The 17-field state record of the current frame.
Json _build_payload(MultiSelectGame& game, const FrameCapture& capture);

// Applies one page action in the state where its button belongs.
void _handle_action(MultiSelectGame& game, const std::optional<std::string>& action,
                    BrowserOverlayBridge& bridge);

}  // namespace tirrow
