// web_dom_overlay: the game's screens handed to the host page, and the page's
// buttons handed back to the game.
//
// [SECTION] JSON
// [SECTION] HOST PAGE
// [SECTION] FRAME CAPTURE
// [SECTION] INSTALLATION
// [SECTION] STATE RECORD
// [SECTION] PAGE ACTIONS
#include "web_dom_overlay.hpp"

namespace tirrow {

// ---------------------------------------------------------------------------
// [SECTION] JSON
// ---------------------------------------------------------------------------

Json content_block_json(const ContentBlock& block) {
    Json::Object object = {
        {"x", block.x}, {"y", block.y}, {"w", block.w}, {"h", block.h}, {"text", block.text}};
    // A plain loop variable: clang 14 (and so emscripten's) cannot capture a
    // structured binding in a lambda.
    for (const auto& entry : block.style) {
        const std::string& key = entry.first;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, Color>) {
                    object.emplace_back(key, std::get<std::string>(_css_color(v)));
                } else {
                    object.emplace_back(key, v);
                }
            },
            entry.second);
    }
    return Json(std::move(object));
}

// ---------------------------------------------------------------------------
// [SECTION] HOST PAGE
// ---------------------------------------------------------------------------

BrowserOverlayBridge::BrowserOverlayBridge(HostPageLookup lookup) : lookup_(std::move(lookup)) {}

HostPage* BrowserOverlayBridge::page() const {
    try {
        return lookup_ ? lookup_() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

void BrowserOverlayBridge::focus() {
    HostPage* target = page();
    if (!target) return;
    try {
        target->focusCanvas();
    } catch (...) {
    }
}

std::optional<std::string> BrowserOverlayBridge::consume_action() {
    HostPage* target = page();
    if (!target) return std::nullopt;
    try {
        return target->consumeAction();
    } catch (...) {
        return std::nullopt;
    }
}

void BrowserOverlayBridge::open_players() {
    HostPage* target = page();
    if (!target) return;
    try {
        target->openPlayers();
    } catch (...) {
    }
}

void BrowserOverlayBridge::sync(const Json& payload) {
    HostPage* target = page();
    if (!target) return;
    std::string text = payload.dump();
    if (_cache && *_cache == text) return;
    _cache = text;
    // Stored before the call: a page that failed is not offered the same text again.
    try {
        target->setState(text);
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------
// [SECTION] FRAME CAPTURE
// ---------------------------------------------------------------------------

namespace {

ModalRecord modal(const DialogTexts& texts, const Lines& lines, std::string primary_action,
                  std::string secondary_action) {
    return {std::string(texts.kicker),   std::string(texts.title),
            std::string(texts.body),     lines,
            std::move(primary_action),   std::string(texts.primary_label),
            std::move(secondary_action), std::string(texts.secondary_label)};
}

}  // namespace

ModalRecord level_complete_modal(const Lines& lines) {
    return modal(LEVEL_COMPLETE_DIALOG, lines, "next", "menu");
}

ModalRecord game_complete_modal(const Lines& lines) {
    return modal(GAME_COMPLETE_DIALOG, lines, "menu", "");
}

// The guide's dialog holds the whole guide; the page wraps and scrolls it.
ModalRecord guide_modal() { return modal(GUIDE_DIALOG, guide_text_lines(), "menu", ""); }

void CapturingScreenOps::draw_top_bar(const Lines& left_lines,
                                      const std::optional<std::string>& center_line,
                                      const std::optional<Lines>& right_lines) {
    capture_.hud = HudRecord{left_lines, center_line.value_or(""), right_lines.value_or(Lines{})};
}

void CapturingScreenOps::draw_feedback(const std::string& text, Color) { capture_.toast = text; }

void CapturingScreenOps::draw_level_complete(const Lines& summary_lines, bool) {
    capture_.modal = level_complete_modal(summary_lines);
}

void CapturingScreenOps::draw_game_complete(const Lines& summary_lines) {
    capture_.modal = game_complete_modal(summary_lines);
}

void CapturingScreenOps::draw_license(int) { capture_.modal = guide_modal(); }

void CapturingScreenOps::draw_prompt(const Rect& panel, const std::string& text) {
    game_._add_web_content_block(
        panel, text,
        {{"fontSize", static_cast<long long>(game_.settings.FONT_SIZE_MEDIUM)},
         {"fontWeight", 800LL},
         {"color", COLORS.BLACK},
         {"paddingX", 18LL},
         {"paddingY", 8LL},
         {"lineHeight", 1.2}});
}

// ---------------------------------------------------------------------------
// [SECTION] INSTALLATION
// ---------------------------------------------------------------------------

WebDomOverlay::WebDomOverlay(MultiSelectGame& game, HostPageLookup lookup)
    : bridge(std::move(lookup)),
      capture_ops(game, _tessel_overlay_capture),
      engine_update(game.update),
      engine_draw(game.draw) {}

bool WebDomOverlay::open_host_players() {
    bridge.open_players();
    return true;
}

MultiSelectGame& apply_web_dom_overlay(MultiSelectGame& game, std::string_view /*bundle_key*/,
                                       std::optional<HostPageLookup> lookup) {
    // A build without a browser page leaves the game as it is.
    const std::optional<HostPageLookup> page = lookup ? lookup : browser_page_lookup();
    if (!page) return game;
    auto overlay = std::make_unique<WebDomOverlay>(game, *page);
    WebDomOverlay* o = overlay.get();
    game.extension = std::move(overlay);
    game.screen_ops = &o->capture_ops;
    // The page's toast is read at a glance: it stays half a second.
    game.toast.duration = std::min(FEEDBACK_DURATION, FPS / 2);
    game.invalidate_frame();
    game.update = [&game, o] {
        const std::optional<std::string> action = o->bridge.consume_action();
        _handle_action(game, action, o->bridge);
        o->engine_update();
    };
    game.draw = [&game, o] {
        // Until the page has taken a record, every frame is drawn to make one.
        if (!o->bridge._cache) game.invalidate_frame();
        o->engine_draw();
        // A frame that was not drawn shows what the last one showed, and the
        // page already has that frame's record. A drawn frame's record comes
        // from its whole view: the parts drawn again may hold none of its texts.
        if (!game.frame_drawn()) return;
        o->_tessel_overlay_capture = FrameCapture{};
        game._describe_view(game._frame_view(), o->capture_ops);
        o->bridge.sync(_build_payload(game, o->_tessel_overlay_capture));
    };
    return game;
}

WebDomOverlay* web_overlay_of(MultiSelectGame& game) {
    return dynamic_cast<WebDomOverlay*>(game.extension.get());
}

// ---------------------------------------------------------------------------
// [SECTION] STATE RECORD
// ---------------------------------------------------------------------------

Json _build_payload(MultiSelectGame& game, const FrameCapture& capture) {
    const GameState state = game.state;
    const bool active = state == GameState::playing || state == GameState::feedback;

    std::optional<ModalRecord> modal = capture.modal;
    if (!modal) {
        if (state == GameState::guide)
            modal = guide_modal();
        else if (state == GameState::game_complete)
            modal = game_complete_modal({});
        else if (state == GameState::level_complete)
            modal = level_complete_modal({});
    }
    const HudRecord hud = capture.hud.value_or(HudRecord{});

    Json::Array blocks;
    if (active) {
        try {
            for (const ContentBlock& block : game._build_web_content_blocks()) {
                blocks.push_back(content_block_json(block));
            }
        } catch (...) {
            blocks.clear();
        }
    }

    const ModalRecord none;
    const ModalRecord& m = modal ? *modal : none;
    return Json(Json::Object{
        {"menuVisible", state == GameState::menu},
        {"hudVisible", active},
        {"modalVisible", modal.has_value()},
        {"blockPointer", state == GameState::menu || modal.has_value()},
        {"leftLines", Json::lines(hud.left_lines)},
        {"rightLines", Json::lines(hud.right_lines)},
        {"centerLine", hud.center_line},
        {"contentBlocks", Json(std::move(blocks))},
        {"toastText", active ? capture.toast : std::string()},
        {"modalKicker", m.modalKicker},
        {"modalTitle", m.modalTitle},
        {"modalBody", m.modalBody},
        {"modalLines", Json::lines(m.modalLines)},
        {"primaryAction", m.primaryAction},
        {"primaryLabel", m.primaryLabel},
        {"secondaryAction", m.secondaryAction},
        {"secondaryLabel", m.secondaryLabel},
    });
}

// ---------------------------------------------------------------------------
// [SECTION] PAGE ACTIONS
// ---------------------------------------------------------------------------

void _handle_action(MultiSelectGame& game, const std::optional<std::string>& action,
                    BrowserOverlayBridge& bridge) {
    if (!action) return;
    const std::optional<PlayerCommand> command = command_for_page_action(game.state, *action);
    if (!command || !game.apply(*command)) return;
    // The keys are the game's again once a button took the player on; the
    // guide's dialog keeps the focus it takes itself.
    if (command->kind != PlayerCommand::Kind::open_guide) bridge.focus();
}

}  // namespace tirrow
