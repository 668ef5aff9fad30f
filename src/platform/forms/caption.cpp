/*
 * Strips the ampersands from a caption in one pass, noting the access key on the way.
 */
#include "platform/forms/caption.h"

#include "platform/codepage/upper_case.h"

namespace fp::forms {

Caption parseCaption(std::string_view caption) {
  Caption out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // An ampersand at the very end has nothing to mark and is shown.
    if (caption[i] != '&' || i + 1 == caption.size()) {
      out.shown += caption[i];
      continue;
    }
    ++i;  // the character after the mark
    // The first mark wins: "&Save &As" shows "Save As" with key S at index 0.
    if (caption[i] != '&' && out.keyIndex < 0) {
      out.keyIndex = static_cast<int>(out.shown.size());
      out.key = upperCase(static_cast<std::uint8_t>(caption[i]));
    }
    out.shown += caption[i];
  }
  return out;
}

}  // namespace fp::forms
