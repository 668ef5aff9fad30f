#pragma once
// Turns the bytes a terminal sends into the toolkit's input events: text (UTF-8, or one byte a
// character in a locale of a single-byte character set; converted to code page 850, a character
// the code page lacks is dropped), the control keys, the escape sequences of xterm-like
// terminals (both the normal and the application-keypad forms), Alt with a letter (sent as ESC
// and the letter) and xterm mouse reports. Ctrl+L is no input to the form but a request to
// repaint the terminal, which the back end takes.
//
// A lone ESC cannot be told from the start of a sequence until a short while has passed with
// nothing after it: the decoder holds it until `kEscapeDelay` after it came, then reports the
// Esc key. A sequence once begun (ESC [, ESC O, a mouse report) or a character begun in UTF-8
// is held much longer, `kSequenceDelay`, for its end: over a slow link its pieces may come far
// apart, and its tail must never be taken for typed text. One still unfinished then is
// dropped, as is one that grows past any sequence a terminal sends.
//
// A paste that the terminal marks (bracketed paste: ESC [ 200 ~ before it, ESC [ 201 ~ after
// it) is one PasteEvent with all its text, control characters included, and no keys. One
// whose end does not come within `kSequenceDelay` of its latest bytes is taken as it is; text
// past `kLongestPaste` is dropped.
//
// A terminal that does not mark pastes sends them as a flood: keys that come faster than
// anyone types. Keys are a flood (KeyEvent::flood) when two or more come in one read, and
// after that for as long as the next keys follow without a pause of `kFloodPause`: a person's
// keys come one a read, since a read is over long before the next key is pressed; and a person
// who pastes pauses before the next key. A pause counts only where the caller saw it: bytes
// that were there already when it looked for input may have come at any moment while it was
// busy. A bracketed paste starts a flood too, so that keys glued to its end are no answer.
//
// Pure: the caller feeds bytes with the time they arrived and asks for events with the time it
// is now. Everything fed is decoded at once, as far as it can be decided, so that input which
// arrived together can be taken together. Any bytes at any times are safe to feed:
//
//   InputDecoder decoder;                       // or InputDecoder(InputCharset::singleByte(...))
//   decoder.feed(bytes, now, watched);
//   while (std::optional<InputEvent> e = decoder.next(now)) ...;
//   if (auto due = decoder.deadline()) ...      // ask next() again then, even with no new bytes

#include <array>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/terminal/backend.h"

namespace fp::terminal {

inline constexpr std::chrono::milliseconds kEscapeDelay{25};
inline constexpr std::chrono::milliseconds kSequenceDelay{1000};
// Longer than any sequence a terminal sends (a mouse report far out is some 20 bytes).
inline constexpr std::size_t kLongestSequence = 64;
// More than any path or text the program takes: the rest of a longer paste is dropped.
inline constexpr std::size_t kLongestPaste = 1 << 20;
// Longer than the gaps within one paste on its way (a slow link delivers it in pieces some
// milliseconds apart), shorter than a person takes from a paste to the next key.
inline constexpr std::chrono::milliseconds kFloodPause{100};

// How the terminal sends the characters beyond ASCII: the character set of its locale.
struct InputCharset {
  bool utf8 = true;
  // Without UTF-8: the Unicode character of each byte from 0x80 on, 0 for a byte that is none
  // (a C1 control, a byte the set leaves unused).
  std::array<char32_t, 128> highBytes{};

  static InputCharset singleByte(const std::array<char32_t, 128>& highBytes) {
    return {false, highBytes};
  }
};

class InputDecoder {
 public:
  explicit InputDecoder(InputCharset charset = {}) : charset_(charset) {}

  // `watched`: the bytes came while the caller waited for them, having found nothing there
  // just before; only then does `now` tell how long the terminal was quiet before them.
  void feed(std::string_view bytes, Clock::time_point now, bool watched = true);

  // The next complete event, if there is one by `now`.
  std::optional<InputEvent> next(Clock::time_point now);

  // Forgets every byte and event not yet taken. A paste under way stays one: the rest of it,
  // still to come, is dropped with it, not taken for typing.
  void clear();

  // When what is held undecided (an ESC, a sequence or a character begun, a paste) will be
  // settled, if anything is held.
  std::optional<Clock::time_point> deadline() const;

  // Whether Ctrl+L came since the last call.
  bool takeRepaintRequest() { return std::exchange(repaintRequested_, false); }

 private:
  // Decodes from the front of pending_ as much as can be decided; once the delay has run out
  // what is left undecided is settled too.
  void decode(bool timedOut);
  // Each returns how many bytes from `at` it used, 0 when they are not all there yet.
  std::size_t decodeEscape(std::size_t at);
  std::size_t decodeCsi(std::size_t at);
  std::size_t decodePlain(std::size_t at, bool alt);
  std::size_t decodeHigh(std::size_t at, bool alt);
  // Within a paste: its text up to its end, which ends it.
  std::size_t decodePasted(std::size_t at, bool timedOut);
  // Adds pasted bytes to the paste's text; returns how many it used (a character cut at the
  // end waits for the rest, unless `whole`).
  std::size_t appendPasted(std::string_view bytes, bool whole);
  void endPaste();
  // Marks the key events from `first` on as a flood, when the input is one.
  void markFlood(std::size_t first);
  // Past a sequence too long to be one: its parameters up to its final character.
  std::size_t skipSequence(std::size_t at);

  // The character of the locale's charset that `bytes` begin with (a byte of 0x80 or above
  // first): its code page 850 code, none where the code page lacks it or it is no character;
  // the bytes it spans; and whether a UTF-8 character is cut short at their end.
  struct HighCharacter {
    std::optional<std::uint8_t> code;
    std::size_t length = 1;
    bool truncated = false;
  };
  HighCharacter readHigh(std::string_view bytes) const;

  void emitKey(Key key, std::uint8_t ch = 0, bool alt = false);
  void emitMouse(int code, int col, int row, bool press);

  InputCharset charset_;
  std::string pending_;  // the bytes not yet decided
  Clock::time_point pendingSince_{};
  Clock::time_point fedAt_{};  // when the latest bytes came: the time of a mouse event
  std::deque<InputEvent> events_;
  bool repaintRequested_ = false;
  bool skippingSequence_ = false;
  bool pasting_ = false;
  bool pasteDropped_ = false;  // what came of the paste went unread (clear())
  std::string paste_;          // its text so far
  bool flood_ = false;         // the latest input was a flood, and no pause has been seen since
};

}  // namespace fp::terminal
