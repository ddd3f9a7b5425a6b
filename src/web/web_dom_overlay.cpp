// web_dom_overlay: the game's screens handed to the host page, and the page's
// buttons handed back to the game.
//
// [SECTION] JSON
// [SECTION] HOST PAGE
// [SECTION] FRAME CAPTURE
// [SECTION] THE PLUG
// [SECTION] STATE RECORD
#include "web_dom_overlay.hpp"

#include <algorithm>

namespace tirrow {

// ---------------------------------------------------------------------------
// [SECTION] JSON
// ---------------------------------------------------------------------------

StyleValue _css_color(const StyleValue& value) {
    if (const Color* c = std::get_if<Color>(&value)) return hex_color(c->r, c->g, c->b);
    return value;
}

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

void CapturingScreenOps::draw_menu(const std::optional<std::string>&, const PracticeWeek& week) {
    if (recording_) capture_.week = week;
}

void CapturingScreenOps::draw_top_bar(const Lines& left_lines,
                                      const std::optional<std::string>& center_line,
                                      const std::optional<Lines>& right_lines) {
    if (!recording_) return;
    capture_.hud = HudRecord{left_lines, center_line.value_or(""), right_lines.value_or(Lines{})};
}

void CapturingScreenOps::draw_feedback(const std::string& text, Color) {
    if (recording_) capture_.toast = text;
}

void CapturingScreenOps::draw_level_complete(const Lines& summary_lines, bool) {
    if (recording_) capture_.modal = level_complete_modal(summary_lines);
}

void CapturingScreenOps::draw_game_complete(const Lines& summary_lines) {
    if (recording_) capture_.modal = game_complete_modal(summary_lines);
}

void CapturingScreenOps::draw_license(int) {
    if (recording_) capture_.modal = guide_modal();
}

void add_content_block(FrameCapture& capture, Rect rect, const std::string& text,
                       StyleEntries style) {
    if (text.empty()) return;
    for (auto& [key, value] : style) {
        if (key == "color" || key == "bgColor" || key == "borderColor") value = _css_color(value);
    }
    capture.blocks.push_back(
        ContentBlock{rect.x, rect.y, rect.width, rect.height, text, std::move(style)});
}

void CapturingScreenOps::draw_prompt(const Rect& panel, const std::string& text) {
    if (!recording_) return;
    add_content_block(capture_, panel, text,
                      {{"fontSize", static_cast<long long>(settings_.FONT_SIZE_MEDIUM)},
                       {"fontWeight", 800LL},
                       {"color", COLORS.BLACK},
                       {"paddingX", 18LL},
                       {"paddingY", 8LL},
                       {"lineHeight", 1.2}});
}

// ---------------------------------------------------------------------------
// [SECTION] THE PLUG
// ---------------------------------------------------------------------------

WebDomOverlay::WebDomOverlay(const Settings& settings, HostPageLookup lookup)
    : bridge(std::move(lookup)), capture_ops(settings, _tessel_overlay_capture) {
    capture_ops.set_recording(false);
}

int WebDomOverlay::toast_frames() const { return std::min(FEEDBACK_DURATION, FPS / 2); }

std::optional<std::string> WebDomOverlay::take_action() { return bridge.consume_action(); }

void WebDomOverlay::action_applied(const PlayerCommand& command) {
    if (command.kind != PlayerCommand::Kind::open_guide) bridge.focus();
}

void WebDomOverlay::frame_shown(const FrameView& view) {
    _tessel_overlay_capture = FrameCapture{};
    capture_ops.set_recording(true);
    describe_view(view, capture_ops);
    capture_ops.set_recording(false);
    bridge.sync(_build_payload(view.state, _tessel_overlay_capture));
}

bool WebDomOverlay::open_players() {
    bridge.open_players();
    return true;
}

std::unique_ptr<PagePlug> web_dom_overlay(const Settings& settings,
                                          std::optional<HostPageLookup> lookup) {
    // A build without a browser page has nothing to plug in.
    const std::optional<HostPageLookup> page = lookup ? lookup : browser_page_lookup();
    if (!page) return nullptr;
    return std::make_unique<WebDomOverlay>(settings, *page);
}

// ---------------------------------------------------------------------------
// [SECTION] STATE RECORD
// ---------------------------------------------------------------------------

Json _build_payload(GameState state, const FrameCapture& capture) {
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
            for (const ContentBlock& block : capture.blocks) {
                blocks.push_back(content_block_json(block));
            }
        } catch (...) {
            blocks.clear();
        }
    }

    // The title screen's week: a day each, Monday first, and the line that
    // counts them (empty for none).
    Json::Array week_days;
    std::string week_line;
    if (state == GameState::menu && capture.week) {
        const PracticeWeek& week = *capture.week;
        for (std::size_t k = 0; k < week.played.size(); ++k) {
            week_days.push_back(Json(Json::Object{{"name", std::string(WEEKDAY_NAMES[k])},
                                                  {"played", week.played[k]},
                                                  {"today", week.today == static_cast<int>(k)}}));
        }
        week_line = practice_week_line(week.days);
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
        {"weekDays", Json(std::move(week_days))},
        {"weekLine", week_line},
    });
}

}  // namespace tirrow
