#pragma once
// Turns the bytes a terminal sends into the toolkit's input events: UTF-8 text (converted to
// code page 850; a character the code page lacks is dropped), the control keys, the escape
// sequences of xterm-like terminals (both the normal and the application-keypad forms), Alt
// with a letter (sent as ESC and the letter) and xterm SGR mouse reports. Ctrl+L is no input
// to the form but a request to repaint the terminal, which the back end takes.
//
// A lone ESC cannot be told from the start of a sequence until a short while has passed with
// nothing after it; the decoder holds it until `kEscapeDelay` after it came, then reports the
// Esc key. A sequence still incomplete by then is discarded. Pure: the caller feeds bytes with
// the time they arrived and asks for events with the time it is now.

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/terminal/backend.h"

namespace fp::terminal {

inline constexpr std::chrono::milliseconds kEscapeDelay{25};

class InputDecoder {
 public:
  void feed(std::string_view bytes, Clock::time_point now);

  // The next complete event, if there is one by `now`.
  std::optional<InputEvent> next(Clock::time_point now);

  // Forgets every byte and event not yet taken.
  void clear();

  // When a held ESC will become the Esc key, if one is held.
  std::optional<Clock::time_point> deadline() const;

  // Whether Ctrl+L came since the last call.
  bool takeRepaintRequest() { return std::exchange(repaintRequested_, false); }

 private:
  // Decodes from the front of pending_ as much as can be decided; once the delay has run out
  // what is left undecided is settled too.
  void decode(bool timedOut);
  // Each returns how many bytes of pending_ it used, 0 when they are not all there yet.
  std::size_t decodeEscape();
  std::size_t decodeCsi();
  std::size_t decodePlain(std::size_t start, bool alt);
  std::size_t decodeUtf8(std::size_t start, bool alt);

  void emitKey(Key key, std::uint8_t ch = 0, bool alt = false);
  void emitMouse(int code, int col, int row, bool press);

  std::string pending_;
  Clock::time_point pendingSince_{};
  Clock::time_point fedAt_{};  // when the latest bytes came: the time of a mouse event
  std::deque<InputEvent> events_;
  bool repaintRequested_ = false;
};

}  // namespace fp::terminal
