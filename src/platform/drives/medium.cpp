#include "platform/drives/medium.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <fstream>

#include "platform/drives/udev_links.h"

namespace fp::disk {
namespace {

// File systems whose f_fsid is folded from the UUID stored on the medium, so that it stays the
// same when the medium is mounted again from another device. Others derive it from the device
// number (vfat, exfat, xfs) or from nothing lasting.
constexpr unsigned long kUuidFsidTypes[] = {
    0xEF53,      // ext2, ext3, ext4
    0x9123683E,  // btrfs
};

}  // namespace

bool sameMedium(const MediumId& a, const MediumId& b) {
  if (!a.uuid.empty() && !b.uuid.empty()) return a.uuid == b.uuid;
  if (a.fsid != 0 && b.fsid != 0) return a.fsid == b.fsid;
  return a.device == b.device;
}

std::string HostMedia::uuidFromUdev(dev_t device) const {
  std::ifstream in(udevData_ + "/b" + std::to_string(major(device)) + ":" +
                   std::to_string(minor(device)));
  constexpr std::string_view kKey = "E:ID_FS_UUID=";
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(kKey)) return line.substr(kKey.size());
  }
  return {};
}

MediumId HostMedia::medium(int root, dev_t device) const {
  MediumId id;
  id.device = device;
  // Only a file system on a block device has a UUID that udev knows; anonymous devices (major
  // 0: tmpfs, network and user-space file systems, btrfs subvolumes) have none there.
  if (major(device) != 0) {
    id.uuid = uuidFromUdev(device);
    if (id.uuid.empty()) id.uuid = udevLinkName(byUuid_, device);
  }
  struct statfs fs {};
  if (::fstatfs(root, &fs) == 0) {
    for (unsigned long type : kUuidFsidTypes) {
      if (static_cast<unsigned long>(fs.f_type) != type) continue;
      int words[2];
      static_assert(sizeof words == sizeof fs.f_fsid);
      std::memcpy(words, &fs.f_fsid, sizeof words);
      id.fsid = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(words[0])) << 32) |
                static_cast<std::uint32_t>(words[1]);
    }
  }
  return id;
}

}  // namespace fp::disk
