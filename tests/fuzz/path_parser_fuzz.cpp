// The name rules' path parser on any text after the drive: it never fails, only the last part of
// a path it accepts may hold a wildcard, and the DOS path the parts join into is accepted again
// as parts that join into that same path, with no wildcard the first parts lacked.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_names.h"
#include "fuzz_check.h"

using fp::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  for (const bool trailingSeparator : {false, true}) {
    bool wildcard = false;
    const auto parts = fp::formParts(path, trailingSeparator, wildcard);
    if (!parts) continue;
    for (std::size_t i = 0; i + 1 < parts->size(); ++i)
      check((*parts)[i].typed.find_first_of("*?") == std::string::npos);

    const std::string joined = fp::joinDosPath('C', *parts);
    check(joined.starts_with("C:\\"));
    bool again = false;
    const auto reparsed = fp::formParts(std::string_view(joined).substr(2), true, again);
    // A pattern is cut to 8.3 as written, so its cut may lose the wildcard (*.TXT* is *.TXT)
    // but never gain one.
    check(reparsed && reparsed->size() == parts->size() && (!again || wildcard));
    check(fp::joinDosPath('C', *reparsed) == joined);
  }
  return 0;
}
