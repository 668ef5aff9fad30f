#pragma once
// What a drive's medium is known by, so that a wipe waiting on a drive goes on only on the disk
// it began on. A stick plugged in again comes back at a new device number, so the device alone
// cannot tell; the file system's UUID can. Where the host knows no UUID, the device number is
// all there is.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace fp::disk {

struct MediumId {
  std::string uuid;  // the file system's UUID as udev names it ("1234-ABCD"); empty if unknown
  std::uint64_t fsid = 0;  // statfs's f_fsid where the file system derives it from its UUID, else 0
  dev_t device = 0;        // the device the file system is mounted from
};

// Two readings name the same medium: by UUID where both have one, else by the UUID-derived
// fsid where both have one, else by the device number.
bool sameMedium(const MediumId& a, const MediumId& b);

// Reads a mounted file system's medium from the host without any library: the UUID from udev's
// database (/run/udev/data/b<major>:<minor>) or from the /dev/disk/by-uuid links to the block
// device, and the fsid from fstatfs for the file systems that derive it from their UUID (ext2,
// ext3, ext4, btrfs). Any of them may be missing (no udev in a container, no block device under
// tmpfs or a network mount); the device number is always there.
class HostMedia {
 public:
  explicit HostMedia(std::string udevData = "/run/udev/data",
                     std::string byUuid = "/dev/disk/by-uuid")
      : udevData_(std::move(udevData)), byUuid_(std::move(byUuid)) {}

  // `root` is an open directory of the file system, `device` its st_dev.
  MediumId medium(int root, dev_t device) const;

 private:
  std::string uuidFromUdev(dev_t device) const;

  std::string udevData_;
  std::string byUuid_;
};

}  // namespace fp::disk
