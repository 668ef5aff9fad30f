#pragma once
// The drives of a real machine: "/" as C:, then the file systems mounted one level under /media
// and /mnt or two levels under /run/media (/run/media/<user>/<name>), in sorted order of mount
// point. Network file systems are network drives named by their mount source; removable and
// optical media are removable drives; the rest are fixed disks with their volume labels.

#include <string>
#include <string_view>
#include <vector>

#include "platform/disk/drive_table.h"

namespace fp::disk {

// What the host knows about the device behind a mount source.
class DeviceFacts {
 public:
  virtual ~DeviceFacts() = default;
  virtual bool removable(const std::string& source) = 0;
  virtual std::string label(const std::string& source) = 0;  // empty when it has none
};

// Reads /sys/class/block and /dev/disk/by-label.
class SysfsDeviceFacts final : public DeviceFacts {
 public:
  bool removable(const std::string& source) override;
  std::string label(const std::string& source) override;
};

// The drives that a /proc/self/mountinfo text describes.
std::vector<DriveSpec> drivesFromMountInfo(std::string_view mountInfo, DeviceFacts& facts);

class MountDriveSource final : public DriveSource {
 public:
  explicit MountDriveSource(DeviceFacts& facts) : facts_(facts) {}
  std::vector<DriveSpec> drives() override;
  std::string workingDirectory() override;

 private:
  DeviceFacts& facts_;
};

}  // namespace fp::disk
