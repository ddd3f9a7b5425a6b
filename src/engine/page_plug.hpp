// page_plug: what a host page plugs into the engine, given at construction.
//
//  [X] the screen operations the engine draws the screens' texts through, in
//      place of its own renderer
//  [X] the toast's length on that page
//  [X] before each update: the one action the page's buttons asked for, and
//      word back when it acted
//  [X] after each frame drawn: the frame's whole view, for the page's record
//  [X] the page's own screen of players, in place of the game's
//
// The desktop build plugs nothing in; the web build plugs in its overlay, and
// tests a fake page through that same overlay.
#pragma once

#include <optional>
#include <string>

#include "engine_commands.hpp"
#include "frame_view.hpp"
#include "ui.hpp"

namespace tirrow {

class PagePlug {
public:
    virtual ~PagePlug() = default;

    // Where the texts a page shows go instead of being drawn.
    virtual ScreenOps& screen_ops() = 0;
    // How many frames the toast after a pick stays.
    virtual int toast_frames() const = 0;

    // The oldest press of the page's buttons not yet taken, as its action text.
    virtual std::optional<std::string> take_action() = 0;
    // The command that action asked for has acted.
    virtual void action_applied(const PlayerCommand& command) = 0;

    // True while every frame must be drawn, unchanged or not (the page has
    // not taken a record yet).
    virtual bool wants_every_frame() const = 0;
    // A frame was drawn: its whole view, not only the parts drawn again.
    virtual void frame_shown(const FrameView& view) = 0;

    // Opens the page's own screen of players: true when the page chooses who
    // plays itself, and the game's screens must stay shut.
    virtual bool open_players() = 0;
};

}  // namespace tirrow
