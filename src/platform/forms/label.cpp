/*
 * Shows one line of caption text, aligned within the label's width. A label that sizes itself has
 * its description adjusted before the base class receives it, so drawing needs no separate case.
 */
#include "platform/forms/label.h"

#include <algorithm>

#include "platform/forms/drawing.h"

namespace fp::forms {
namespace {

// A label that sizes itself is one line as wide as the caption it shows.
ControlDescription sized(const ControlDescription& description) {
  ControlDescription fitted = description;
  if (description.autoSize) {
    fitted.height = 1;
    // Measured on the parsed caption, the same text that is drawn, and not on the raw description.
    fitted.width = static_cast<int>(parseCaption(description.caption).shown.size());
  }
  return fitted;
}

}  // namespace

Label::Label(Form& form, const ControlDescription& description, Control* container)
    : Control(form, sized(description), container),
      caption_(parseCaption(description.caption)),
      alignment_(description.alignment),
      autoSize_(description.autoSize) {}

void Label::draw(screen::ScreenBuffer& buf, const Appearance&) const {
  const screen::Rect r = screenRect();
  buf.fill(r, {' ', shownFore(), backColour()});
  const int length = std::min(r.width, static_cast<int>(caption_.shown.size()));
  int col = r.left;
  if (alignment_ == Alignment::kRight) col += r.width - length;
  // An odd remainder goes to the right: a caption of 5 in a width of 10 starts 2 columns in.
  if (alignment_ == Alignment::kCentre) col += (r.width - length) / 2;
  draw::caption(buf, r.top, col, caption_, length, shownFore(), backColour(),
                availableInForm() ? std::optional<std::uint8_t>{screen::kWhite} : std::nullopt);
}

}  // namespace fp::forms
