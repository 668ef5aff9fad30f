#pragma once
// Follows the DEC private modes (ESC [ ? n h / l) and the keypad mode (ESC = / ESC >) in a
// program's output. libvterm reports some modes but not all of them (not the SGR mouse
// encoding, nor the application cursor keys), and the harness needs to know these to send
// keys and mouse reports the way a terminal would.

#include <map>
#include <string>
#include <string_view>

namespace fp::e2e {

class ModeTracker {
 public:
  void feed(std::string_view bytes);
  const std::map<int, bool>& privateModes() const { return modes_; }
  bool mode(int number) const {
    auto it = modes_.find(number);
    return it != modes_.end() && it->second;
  }
  bool keypadApplication() const { return keypad_; }

 private:
  std::map<int, bool> modes_;
  bool keypad_ = false;
  std::string carry_;  // an escape sequence cut off at the end of the last bytes
};

}  // namespace fp::e2e
