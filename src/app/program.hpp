// program: what the programs do around the one game object.
//
//  [X] the five start-up lines, on the desktop and in the browser's console alike
//  [X] the desktop's run: the game built, its paced loop, and the shutdown
//      steps in every case, a failure that escaped said in one line
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>

#include "game.hpp"

namespace tirrow {

// The five start-up lines on standard output.
void print_banner(std::ostream& out);

// The desktop program: builds the game with make_game, runs its loop and always
// runs the shutdown steps. Returns the exit status: 0 after a normal quit, 1
// when a failure escaped (it is then printed on standard error).
int run_desktop_program(const std::function<std::unique_ptr<Game>()>& make_game);

}  // namespace tirrow
