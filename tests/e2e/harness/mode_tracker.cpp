/*
 * Scans output for escape sequences and records the private and keypad modes they switch, holding
 * back an unfinished sequence so that the next feed() can complete it.
 */
#include "e2e/harness/mode_tracker.h"

#include <vector>

namespace fp::e2e {

void ModeTracker::feed(std::string_view bytes) {
  carry_.append(bytes);
  std::size_t i = 0;
  std::size_t keepFrom = carry_.size();
  while (i < carry_.size()) {
    if (carry_[i] != '\x1b') {
      ++i;
      continue;
    }
    if (i + 1 >= carry_.size()) {
      keepFrom = i;
      break;
    }
    const char kind = carry_[i + 1];
    if (kind == '=' || kind == '>') {
      keypad_ = kind == '=';
      i += 2;
      continue;
    }
    if (kind != '[') {
      i += 2;
      continue;
    }
    std::size_t end = i + 2;
    while (end < carry_.size() && carry_[end] >= 0x20 && carry_[end] <= 0x3F) ++end;
    if (end >= carry_.size()) {
      keepFrom = i;
      break;
    }
    const char final = carry_[end];
    const std::string_view params = std::string_view(carry_).substr(i + 2, end - i - 2);
    if ((final == 'h' || final == 'l') && !params.empty() && params[0] == '?') {
      int number = 0;
      for (char c : params.substr(1)) {
        if (c == ';') {
          modes_[number] = final == 'h';
          number = 0;
        } else if (c >= '0' && c <= '9') {
          number = number * 10 + (c - '0');
        }
      }
      // The last number has no ';' after it: for ESC [ ? 1000;1006h the loop stores 1000 and this
      // line stores 1006.
      modes_[number] = final == 'h';
    }
    i = end + 1;
  }
  // Drops what was scanned and keeps an unfinished sequence from its ESC on, so the next call
  // reads it again from the start.
  carry_.erase(0, keepFrom == carry_.size() ? carry_.size() : keepFrom);
}

}  // namespace fp::e2e
