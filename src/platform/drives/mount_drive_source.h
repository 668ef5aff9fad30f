#pragma once
// The drives of a real machine: "/" as C:, then the file systems mounted one level under /media
// and /mnt, or two levels under a user's folder there or under /run/media, as desktops mount
// removable media (/media/<user>/<label>, /run/media/<user>/<label>), in sorted order of mount
// point. Network file systems are network drives named by their mount source; removable and
// optical media are removable drives; the rest are fixed disks with their volume labels.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives/drive_table.h"
#include "platform/drives/medium.h"

namespace fp::disk {

// What the host knows about the device behind a mount source.
class DeviceFacts {
 public:
  virtual ~DeviceFacts() = default;
  virtual bool removable(const std::string& source) = 0;
  virtual std::string label(const std::string& source) = 0;  // empty when it has none
  // Whether a folder under /media or /mnt bears the name of a user of the host.
  virtual bool isUser(const std::string& name) = 0;
};

// Reads /sys/class/block, the labels of /dev/disk/by-label or else of the file systems' own
// superblocks (libblkid), and the host's user database.
class SysfsDeviceFacts final : public DeviceFacts {
 public:
  bool removable(const std::string& source) override;
  std::string label(const std::string& source) override;
  bool isUser(const std::string& name) override;
};

// The drives that a /proc/self/mountinfo text describes.
std::vector<DriveSpec> drivesFromMountInfo(std::string_view mountInfo, DeviceFacts& facts);

class MountDriveSource final : public DriveSource {
 public:
  explicit MountDriveSource(DeviceFacts& facts) : facts_(facts) {}
  std::vector<DriveSpec> drives() override;
  std::string workingDirectory() override;
  // From statx where the kernel gives it, else from /proc/self/fdinfo.
  std::optional<std::uint64_t> mountOf(Fd directory) override;
  MediumId medium(Fd root, const FileIdentity& identity) override;

 private:
  DeviceFacts& facts_;
  HostMedia media_;
};

}  // namespace fp::disk
