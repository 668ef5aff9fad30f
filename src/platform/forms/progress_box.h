#pragma once
// The box that stands on the screen while a long piece of work runs: a message box without
// buttons, holding a text (wrapped like a message box's) and, below it, a bar with the share of
// the work done ("NN%"), or, for work whose size is not known before it ends, how much is done
// ("12345 ENTRIES"). Nothing answers it; it goes when the work ends.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/screen_buffer.h"

namespace fp::forms {

struct ProgressBoxLayout {
  std::vector<std::string> lines;  // the text's rows after wrapping
  int areaWidth = 0;
  screen::Rect box;  // on the screen
  int barRow = 0;    // the row of the bar and the percentage
  int barWidth = 0;  // cells of the bar, before " NN%"
};

// The text area is as wide as the longest line and at least 40 columns, at most 76; the box
// has a border, a blank row above the text and one above and below the bar, and stands centred.
ProgressBoxLayout layoutProgressBox(std::string_view text);

class ProgressBox {
 public:
  explicit ProgressBox(std::string_view text);

  const ProgressBoxLayout& layout() const { return layout_; }
  // The share done, `done` of `total`, rounded down to a whole percent, in 0 to 100.
  void setDone(std::int64_t done, std::int64_t total);
  // How much is done, in place of the bar: the count and what it counts.
  void setCount(std::int64_t count, std::string_view unit);
  void draw(screen::ScreenBuffer& buf) const;

 private:
  ProgressBoxLayout layout_;
  int percent_ = 0;
  std::string count_;  // shown in place of the bar when not empty
};

}  // namespace fp::forms
