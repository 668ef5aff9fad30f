#include "platform/disk/file_system_kinds.h"

#include <string_view>

namespace fp::disk {
namespace {

enum class OldCopies {
  mayStay,          // the overwrite may leave the old data on the disk
  stayUnlessNoCow,  // copy-on-write, unless the file has the No_COW attribute
};

struct FileSystemKind {
  std::uint32_t magic;
  std::string_view name;
  OldCopies oldCopies;
};

// The magic numbers are the kernel's (linux/magic.h and the file systems' own headers).
constexpr FileSystemKind kKeepingCopies[] = {
    // Copy-on-write.
    {0x9123683E, "btrfs", OldCopies::stayUnlessNoCow},
    {0x2FC12FC1, "zfs", OldCopies::mayStay},
    {0xCA451A4E, "bcachefs", OldCopies::mayStay},
    // Log-structured.
    {0xF2F52010, "f2fs", OldCopies::mayStay},
    {0x3434, "nilfs2", OldCopies::mayStay},
    // Layered: the lower layer's copy stays whole.
    {0x794C7630, "overlay", OldCopies::mayStay},
    {0x61756673, "aufs", OldCopies::mayStay},
    // User space (sshfs, virtiofs, glusterfs, ...) and network.
    {0x65735546, "fuse", OldCopies::mayStay},
    {0x6969, "nfs", OldCopies::mayStay},
    {0xFF534D42, "cifs", OldCopies::mayStay},
    {0xFE534D42, "smb3", OldCopies::mayStay},
    {0x517B, "smb", OldCopies::mayStay},
    {0x01021997, "9p", OldCopies::mayStay},
    {0x00C36400, "ceph", OldCopies::mayStay},
    {0x5346414F, "afs", OldCopies::mayStay},
    {0x6B414653, "kafs", OldCopies::mayStay},
    {0x73757245, "coda", OldCopies::mayStay},
    {0x0BD00BD0, "lustre", OldCopies::mayStay},
    {0x564C, "ncp", OldCopies::mayStay},
};

// The row of a magic number; nullptr for a file system that overwrites in place.
const FileSystemKind* fileSystemKind(std::uint32_t magic) {
  for (const FileSystemKind& kind : kKeepingCopies) {
    if (kind.magic == magic) return &kind;
  }
  return nullptr;
}

}  // namespace

bool honoursNoCow(std::uint32_t magic) {
  const FileSystemKind* kind = fileSystemKind(magic);
  return kind != nullptr && kind->oldCopies == OldCopies::stayUnlessNoCow;
}

bool oldCopiesMayStay(std::uint32_t magic, bool noCopyOnWrite) {
  const FileSystemKind* kind = fileSystemKind(magic);
  if (kind == nullptr) return false;
  return kind->oldCopies == OldCopies::mayStay || !noCopyOnWrite;
}

}  // namespace fp::disk
