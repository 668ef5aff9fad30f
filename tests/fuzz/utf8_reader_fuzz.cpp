// The UTF-8 reader and the code page conversions built on it, on any bytes: each sequence it
// reads spans at least one byte and no more than there are, a character comes only from a well
// formed sequence, and code page 850 text survives the way to UTF-8 and back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/codepage/cp850.h"

using fp::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  for (std::size_t at = 0; at < bytes.size();) {
    const fp::cp850::Utf8Sequence read = fp::cp850::readUtf8(bytes.substr(at));
    check(read.length >= 1 && read.length <= bytes.size() - at);
    check(!read.character || (read.wellFormed && !read.truncated));
    check(!(read.wellFormed && read.truncated));
    if (read.character) check(*read.character <= 0x10ffff);
    at += read.length;
  }

  const auto converted = fp::cp850::fromUtf8(bytes);
  const std::string replaced = fp::cp850::fromUtf8Replacing(bytes, '?');
  check(replaced.size() <= bytes.size());
  if (converted) check(*converted == replaced);

  // The bytes taken as code page 850 text: to UTF-8 and back gives them again.
  const std::string utf8 = fp::cp850::toUtf8(bytes);
  const auto back = fp::cp850::fromUtf8(utf8);
  check(back && *back == bytes);
  return 0;
}
