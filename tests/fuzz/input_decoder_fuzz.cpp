// The terminal's input decoder on any bytes, fed in chunks at any pace: it never fails, and once
// the longest delay has run out (a begun sequence's, which outlasts a lone ESC's) nothing stays
// held.
//
// Input: repeated records of one control byte and the chunk it announces; the control byte's low
// four bits give the chunk's length (1 to 16), its high four the time before it comes (0 to 15
// ms, so that a lone ESC is sometimes settled between chunks).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/terminal/input_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fp::terminal::InputDecoder decoder;
  auto now = fp::terminal::Clock::time_point{};
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto control = static_cast<std::uint8_t>(bytes[at++]);
    const std::size_t length = (control & 0x0f) + 1;
    now += std::chrono::milliseconds(control >> 4);
    decoder.feed(bytes.substr(at, length), now);
    at += length;
    while (decoder.next(now)) {
    }
  }
  now += std::max(fp::terminal::kEscapeDelay, fp::terminal::kSequenceDelay);
  while (decoder.next(now)) {
  }
  if (decoder.deadline()) std::abort();  // held input outlived its delay
  (void)decoder.takeRepaintRequest();
  return 0;
}
