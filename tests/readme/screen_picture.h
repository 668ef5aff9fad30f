#pragma once
// A captured screen as a colour picture (SVG) for the README: every cell's background and
// character in the colours of the 16-colour PC palette, in a grid of fixed cells, so that the
// picture is the screen a user sees, drawn from the captured cells alone.

#include <string>

#include "e2e/harness/screen_snapshot.h"

namespace fp::readme {

std::string screenPicture(const e2e::Screen& screen, const std::string& title);

}  // namespace fp::readme
