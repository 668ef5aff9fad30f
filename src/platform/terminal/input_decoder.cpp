#include "platform/terminal/input_decoder.h"

#include <charconv>
#include <vector>

#include "platform/codepage/cp850.h"
#include "platform/codepage/upper_case.h"

namespace fp::terminal {
namespace {

constexpr char kEsc = '\x1b';

bool isParameterByte(char c) {
  return c >= 0x20 && c <= 0x3F;
}

std::vector<int> numbers(std::string_view text) {
  std::vector<int> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    int n = 0;
    std::from_chars(text.data() + start, text.data() + end, n);
    out.push_back(n);
    start = end + 1;
  }
  return out;
}

std::optional<Key> keyOfFinal(char final) {
  switch (final) {
    case 'A':
      return Key::kUp;
    case 'B':
      return Key::kDown;
    case 'C':
      return Key::kRight;
    case 'D':
      return Key::kLeft;
    case 'H':
      return Key::kHome;
    case 'F':
      return Key::kEnd;
    default:
      return std::nullopt;
  }
}

// The keys sent as ESC [ n ~.
std::optional<Key> keyOfTilde(int n) {
  switch (n) {
    case 1:
    case 7:
      return Key::kHome;
    case 4:
    case 8:
      return Key::kEnd;
    case 3:
      return Key::kDelete;
    case 5:
      return Key::kPageUp;
    case 6:
      return Key::kPageDown;
    case 21:
      return Key::kF10;
    default:
      return std::nullopt;
  }
}

}  // namespace

void InputDecoder::feed(std::string_view bytes, Clock::time_point now) {
  if (pending_.empty()) pendingSince_ = now;
  fedAt_ = now;
  pending_.append(bytes);
  decode(false);
}

std::optional<InputEvent> InputDecoder::next(Clock::time_point now) {
  if (events_.empty() && !pending_.empty() && now >= pendingSince_ + kEscapeDelay) decode(true);
  if (events_.empty()) return std::nullopt;
  InputEvent event = events_.front();
  events_.pop_front();
  return event;
}

void InputDecoder::clear() {
  pending_.clear();
  events_.clear();
}

std::optional<Clock::time_point> InputDecoder::deadline() const {
  if (pending_.empty()) return std::nullopt;
  return pendingSince_ + kEscapeDelay;
}

void InputDecoder::decode(bool timedOut) {
  while (!pending_.empty()) {
    std::size_t used = pending_[0] == kEsc ? decodeEscape() : decodePlain(0, false);
    if (used == 0) {
      if (!timedOut) break;
      // Nothing followed in time: a lone ESC is the Esc key; a sequence left unfinished (or a
      // broken UTF-8 character) cannot be read and is dropped.
      if (pending_ == std::string_view("\x1b")) emitKey(Key::kEscape);
      pending_.clear();
      break;
    }
    pending_.erase(0, used);
    pendingSince_ = fedAt_;
  }
}

std::size_t InputDecoder::decodeEscape() {
  if (pending_.size() < 2) return 0;
  const char second = pending_[1];
  if (second == '[') return decodeCsi();
  if (second == 'O') {
    if (pending_.size() < 3) return 0;
    if (std::optional<Key> key = keyOfFinal(pending_[2])) emitKey(*key);
    return 3;
  }
  if (second == kEsc) {
    emitKey(Key::kEscape);
    return 1;
  }
  const std::size_t used = decodePlain(1, true);
  return used == 0 ? 0 : used + 1;
}

std::size_t InputDecoder::decodeCsi() {
  std::size_t i = 2;
  while (i < pending_.size() && isParameterByte(pending_[i])) ++i;
  if (i == pending_.size()) return 0;
  const char final = pending_[i];
  const std::string_view params = std::string_view(pending_).substr(2, i - 2);

  if (params.empty() && final == 'M') {
    // The older mouse report: three bytes of button, column and row, each offset by 32.
    if (pending_.size() < i + 4) return 0;
    const int code = static_cast<unsigned char>(pending_[i + 1]) - 32;
    const int col = static_cast<unsigned char>(pending_[i + 2]) - 32;
    const int row = static_cast<unsigned char>(pending_[i + 3]) - 32;
    if ((code & 3) == 3 && !(code & 64))
      emitMouse(0, col, row, false);
    else
      emitMouse(code, col, row, true);
    return i + 4;
  }
  if (params.empty() && final == '[') {
    // The Linux console's function keys F1 to F5: ESC [ [ letter.
    return pending_.size() < i + 2 ? 0 : i + 2;
  }
  if (!params.empty() && params[0] == '<') {
    if (final == 'M' || final == 'm') {
      std::vector<int> n = numbers(params.substr(1));
      if (n.size() == 3) emitMouse(n[0], n[1], n[2], final == 'M');
    }
    return i + 1;
  }
  if (final == 'Z') {
    emitKey(Key::kBackTab);
  } else if (final == '~') {
    if (std::optional<Key> key = keyOfTilde(numbers(params)[0])) emitKey(*key);
  } else if (std::optional<Key> key = keyOfFinal(final)) {
    emitKey(*key);  // modifiers (ESC [ 1 ; 5 A) do not change the key
  }
  return i + 1;
}

std::size_t InputDecoder::decodePlain(std::size_t start, bool alt) {
  const unsigned char b = static_cast<unsigned char>(pending_[start]);
  if (b >= 0x80) return decodeUtf8(start, alt);
  switch (b) {
    case '\t':
      emitKey(Key::kTab, 0, alt);
      break;
    case '\r':
    case '\n':
      emitKey(Key::kEnter, 0, alt);
      break;
    case 0x7F:
    case 0x08:
      emitKey(Key::kBackspace, 0, alt);
      break;
    case 0x0C:  // Ctrl+L
      repaintRequested_ = true;
      break;
    default:
      if (b >= 0x20) emitKey(Key::kChar, b, alt);
      break;  // other control characters mean nothing here
  }
  return 1;
}

std::size_t InputDecoder::decodeUtf8(std::size_t start, bool alt) {
  const cp850::Utf8Sequence sequence = cp850::readUtf8(std::string_view(pending_).substr(start));
  if (sequence.truncated) return 0;  // the rest of the character may still come
  // A broken character is dropped, as far as it was read.
  if (!sequence.character) return sequence.length;
  std::optional<std::uint8_t> code = cp850::fromUnicode(*sequence.character);
  if (code && *code >= 0x80) emitKey(Key::kChar, *code, alt);
  return sequence.length;
}

void InputDecoder::emitKey(Key key, std::uint8_t ch, bool alt) {
  if (alt && key == Key::kChar) ch = upperCase(ch);
  events_.push_back(KeyEvent{key, ch, alt});
}

void InputDecoder::emitMouse(int code, int col, int row, bool press) {
  if (col < 1 || row < 1) return;
  MouseEvent event;
  event.row = row - 1;
  event.col = col - 1;
  event.at = fedAt_;
  event.button = code & 3;
  if (code & 64) {
    if (!press || event.button > 1) return;  // wheels report presses only
    event.kind = event.button == 0 ? MouseEvent::Kind::kWheelUp : MouseEvent::Kind::kWheelDown;
    event.button = 0;
  } else if (code & 32) {
    if (event.button == 3) return;  // movement with no button held
    event.kind = MouseEvent::Kind::kDrag;
  } else {
    event.kind = press ? MouseEvent::Kind::kPress : MouseEvent::Kind::kRelease;
  }
  events_.push_back(event);
}

}  // namespace fp::terminal
