#include "platform/terminal/input_decoder.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/codepage/cp850.h"
#include "platform/codepage/upper_case.h"

namespace fp::terminal {
namespace {

constexpr char kEsc = '\x1b';
// What the terminal sends after the text of a paste it marks.
constexpr std::string_view kPasteEnd = "\x1b[201~";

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

void InputDecoder::feed(std::string_view bytes, Clock::time_point now, bool watched) {
  // A sequence too long to be one ends with its final character, or when nothing more of it
  // comes for as long as a sequence is waited for.
  if (skippingSequence_ && now - fedAt_ > kSequenceDelay) skippingSequence_ = false;
  const bool pausedBefore = watched && now - fedAt_ >= kFloodPause;
  if (pending_.empty()) pendingSince_ = now;
  fedAt_ = now;
  pending_.append(bytes);
  const std::size_t first = events_.size();
  decode(false);
  std::size_t keys = 0;
  bool pasted = false;
  for (std::size_t i = first; i < events_.size(); ++i) {
    keys += std::holds_alternative<KeyEvent>(events_[i]) ? 1 : 0;
    pasted = pasted || std::holds_alternative<PasteEvent>(events_[i]);
  }
  flood_ = keys >= 2 || pasted || pasting_ || (flood_ && !pausedBefore);
  markFlood(first);
}

void InputDecoder::markFlood(std::size_t first) {
  if (!flood_) return;
  for (std::size_t i = first; i < events_.size(); ++i)
    if (auto* key = std::get_if<KeyEvent>(&events_[i])) key->flood = true;
}

std::optional<InputEvent> InputDecoder::next(Clock::time_point now) {
  if (events_.empty() && (pasting_ || !pending_.empty()) && now >= *deadline()) {
    decode(true);
    markFlood(0);  // a lone Esc settled now belongs to the input it came with
  }
  if (events_.empty()) return std::nullopt;
  InputEvent event = events_.front();
  events_.pop_front();
  return event;
}

void InputDecoder::clear() {
  events_.clear();
  skippingSequence_ = false;
  if (!pasting_) {
    pending_.clear();
    return;
  }
  // What is held within a paste is at most the beginning of its end, which must still be seen.
  paste_.clear();
  pasteDropped_ = true;
}

std::optional<Clock::time_point> InputDecoder::deadline() const {
  if (pasting_) return fedAt_ + kSequenceDelay;
  if (pending_.empty()) return std::nullopt;
  // Only a lone ESC may be the Esc key; anything longer has begun a sequence or a character.
  const bool loneEscape = pending_.size() == 1 && pending_[0] == kEsc;
  return pendingSince_ + (loneEscape ? kEscapeDelay : kSequenceDelay);
}

void InputDecoder::decode(bool timedOut) {
  std::size_t at = 0;
  while (at < pending_.size()) {
    std::size_t used = 0;
    if (pasting_)
      used = decodePasted(at, timedOut);
    else if (skippingSequence_)
      used = skipSequence(at);
    else
      used = pending_[at] == kEsc ? decodeEscape(at) : decodePlain(at, false);
    if (used == 0) {
      if (!timedOut) break;
      // Nothing followed in time: a lone ESC is the Esc key; a sequence left unfinished (or a
      // broken character) cannot be read and is dropped.
      if (pending_.size() - at == 1 && pending_[at] == kEsc) emitKey(Key::kEscape);
      at = pending_.size();
      skippingSequence_ = false;
      break;
    }
    at += used;
  }
  if (timedOut && pasting_) endPaste();
  // What is left came with the latest bytes: whatever came before them was decided then.
  if (at > 0) {
    pending_.erase(0, at);
    pendingSince_ = fedAt_;
  }
}

std::size_t InputDecoder::decodeEscape(std::size_t at) {
  if (pending_.size() - at < 2) return 0;
  const char second = pending_[at + 1];
  if (second == '[') return decodeCsi(at);
  if (second == 'O') {
    if (pending_.size() - at < 3) return 0;
    const char final = pending_[at + 2];
    // Only a final character ends it; anything else begins input of its own.
    if (final < 0x20 || final > 0x7E) return 2;
    if (std::optional<Key> key = keyOfFinal(final)) emitKey(*key);
    return 3;
  }
  if (second == kEsc) {
    emitKey(Key::kEscape);
    return 1;
  }
  const std::size_t used = decodePlain(at + 1, true);
  return used == 0 ? 0 : used + 1;
}

std::size_t InputDecoder::decodeCsi(std::size_t at) {
  std::size_t i = at + 2;
  while (i < pending_.size() && isParameterByte(pending_[i])) ++i;
  if (i - at > kLongestSequence) {
    // No terminal sends this: what it holds is dropped up to its final character.
    skippingSequence_ = true;
    return i - at;
  }
  if (i == pending_.size()) return 0;
  const char final = pending_[i];
  const std::string_view params = std::string_view(pending_).substr(at + 2, i - at - 2);
  const std::size_t end = i + 1;  // just after the final character

  if (params.empty() && final == 'M') {
    // The older mouse report: three bytes of button, column and row, each offset by 32.
    if (pending_.size() < end + 3) return 0;
    const int code = static_cast<unsigned char>(pending_[end]) - 32;
    const int col = static_cast<unsigned char>(pending_[end + 1]) - 32;
    const int row = static_cast<unsigned char>(pending_[end + 2]) - 32;
    if ((code & 3) == 3 && !(code & 64))
      emitMouse(0, col, row, false);
    else
      emitMouse(code, col, row, true);
    return end + 3 - at;
  }
  if (params.empty() && final == '[') {
    // The Linux console's function keys F1 to F5: ESC [ [ letter.
    return pending_.size() < end + 1 ? 0 : end + 1 - at;
  }
  if (!params.empty() && params[0] == '<') {
    if (final == 'M' || final == 'm') {
      std::vector<int> n = numbers(params.substr(1));
      if (n.size() == 3) emitMouse(n[0], n[1], n[2], final == 'M');
    }
    return end - at;
  }
  if (final == '~' && params == "200") {
    pasting_ = true;
    pasteDropped_ = false;
    paste_.clear();
  } else if (final == 'Z') {
    emitKey(Key::kBackTab);
  } else if (final == '~') {
    if (std::optional<Key> key = keyOfTilde(numbers(params)[0])) emitKey(*key);
  } else if (std::optional<Key> key = keyOfFinal(final)) {
    emitKey(*key);  // modifiers (ESC [ 1 ; 5 A) do not change the key
  }
  return end - at;
}

std::size_t InputDecoder::skipSequence(std::size_t at) {
  std::size_t i = at;
  while (i < pending_.size() && isParameterByte(pending_[i])) ++i;
  if (i < pending_.size()) {
    skippingSequence_ = false;
    ++i;  // its final character
  }
  return i - at;
}

std::size_t InputDecoder::decodePlain(std::size_t at, bool alt) {
  const unsigned char b = static_cast<unsigned char>(pending_[at]);
  if (b >= 0x80) return decodeHigh(at, alt);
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

InputDecoder::HighCharacter InputDecoder::readHigh(std::string_view bytes) const {
  HighCharacter out;
  std::optional<char32_t> c;
  if (!charset_.utf8) {
    if (const char32_t mapped = charset_.highBytes[static_cast<unsigned char>(bytes[0]) - 0x80])
      c = mapped;
  } else {
    const cp850::Utf8Sequence sequence = cp850::readUtf8(bytes);
    // A broken character is dropped, as far as it was read.
    c = sequence.character;
    out.length = std::max<std::size_t>(1, sequence.length);
    out.truncated = sequence.truncated;
  }
  if (const std::optional<std::uint8_t> code = c ? cp850::fromUnicode(*c) : std::nullopt;
      code && *code >= 0x80)
    out.code = code;
  return out;
}

std::size_t InputDecoder::decodeHigh(std::size_t at, bool alt) {
  const HighCharacter read = readHigh(std::string_view(pending_).substr(at));
  if (read.truncated) return 0;  // the rest of the character may still come
  if (read.code) emitKey(Key::kChar, *read.code, alt);
  return read.length;
}

std::size_t InputDecoder::decodePasted(std::size_t at, bool timedOut) {
  const std::string_view rest = std::string_view(pending_).substr(at);
  if (const std::size_t end = rest.find(kPasteEnd); end != std::string_view::npos) {
    appendPasted(rest.substr(0, end), true);
    endPaste();
    return end + kPasteEnd.size();
  }
  if (timedOut) {
    appendPasted(rest, true);
    return rest.size();
  }
  // The end may be cut between reads: a tail that could begin it waits for the rest.
  std::size_t keep = std::min(rest.size(), kPasteEnd.size() - 1);
  while (keep > 0 && !kPasteEnd.starts_with(rest.substr(rest.size() - keep))) --keep;
  return appendPasted(rest.substr(0, rest.size() - keep), false);
}

std::size_t InputDecoder::appendPasted(std::string_view bytes, bool whole) {
  const auto add = [&](char c) {
    if (paste_.size() < kLongestPaste) paste_ += c;
  };
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      add(bytes[i++]);  // control characters too: what they mean is the receiver's to say
      continue;
    }
    // As typed: what the code page lacks, or is no character, is left out.
    const HighCharacter read = readHigh(bytes.substr(i));
    if (read.truncated && !whole) break;
    if (read.code) add(static_cast<char>(*read.code));
    i += read.length;
  }
  return i;
}

void InputDecoder::endPaste() {
  if (!pasteDropped_ && !paste_.empty()) events_.push_back(PasteEvent{std::move(paste_)});
  paste_.clear();
  pasting_ = false;
  pasteDropped_ = false;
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
