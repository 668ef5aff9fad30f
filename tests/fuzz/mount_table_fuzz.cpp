// The mount table's reader on any text in /proc/self/mountinfo's place: it never fails, C: is
// always the first drive and the root, and every other drive is a mount point of its own, in
// sorted order.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/drives/mount_drive_source.h"

namespace {

// Facts of no host: every source a device, every third one removable; a folder is a user's when
// its name is short.
class MadeUpFacts final : public fp::disk::DeviceFacts {
 public:
  bool removable(const std::string& source) override { return source.size() % 3 == 0; }
  std::string label(const std::string& source) override { return source.substr(0, 11); }
  bool isUser(const std::string& name) override { return name.size() < 4; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MadeUpFacts facts;
  const auto drives = fp::disk::drivesFromMountInfo(
      std::string_view(reinterpret_cast<const char*>(data), size), facts);
  if (drives.empty() || drives.front().root != "/") std::abort();
  for (std::size_t i = 2; i < drives.size(); ++i)
    if (!(drives[i - 1].root < drives[i].root)) std::abort();
  return 0;
}
