#include "platform/host/file_system_kinds.h"

#include <string_view>

namespace fp::disk {
namespace {

enum class OldCopies {
  inPlace,          // the overwrite reaches the old data, the file's own facts aside
  mayStay,          // the overwrite may leave the old data on the disk
  stayUnlessNoCow,  // copy-on-write, unless the file has the No_COW attribute
};

struct FileSystemKind {
  std::uint32_t magic;
  std::string_view name;
  OldCopies oldCopies;
  FactsToRead facts;
  // An overwrite keeps the file's blocks where they are: spaces found elsewhere afterwards did
  // not land where the content lay.
  bool keepsBlocksInPlace = false;
};

constexpr FactsToRead kNothing{};
constexpr FactsToRead kExt{.journalsData = true, .inlineData = true};
constexpr FactsToRead kXfs{.sharesExtents = true};
constexpr FactsToRead kOcfs2{.sharesExtents = true, .inlineData = true};
constexpr FactsToRead kBtrfs{.noCopyOnWrite = true, .sharesExtents = true, .inlineData = true};

// The magic numbers are the kernel's (linux/magic.h and the file systems' own headers). A kind
// not listed overwrites in place and has none of the facts.
constexpr FileSystemKind kKinds[] = {
    // In place, but with a journal that may hold the data, or blocks that files may share.
    {0xEF53, "ext2/ext3/ext4", OldCopies::inPlace, kExt, true},
    {0x58465342, "xfs", OldCopies::inPlace, kXfs, true},
    {0x4D44, "vfat", OldCopies::inPlace, kNothing, true},
    {0x2011BAB0, "exfat", OldCopies::inPlace, kNothing, true},
    {0x7461636F, "ocfs2", OldCopies::inPlace, kOcfs2},
    // Copy-on-write.
    {0x9123683E, "btrfs", OldCopies::stayUnlessNoCow, kBtrfs},
    {0x2FC12FC1, "zfs", OldCopies::mayStay, kNothing},
    {0xCA451A4E, "bcachefs", OldCopies::mayStay, kNothing},
    // Log-structured.
    {0xF2F52010, "f2fs", OldCopies::mayStay, kNothing},
    {0x3434, "nilfs2", OldCopies::mayStay, kNothing},
    // Layered: the lower layer's copy stays whole.
    {0x794C7630, "overlay", OldCopies::mayStay, kNothing},
    {0x61756673, "aufs", OldCopies::mayStay, kNothing},
    // User space (sshfs, virtiofs, glusterfs, ...) and network.
    {0x65735546, "fuse", OldCopies::mayStay, kNothing},
    {0x6969, "nfs", OldCopies::mayStay, kNothing},
    {0xFF534D42, "cifs", OldCopies::mayStay, kNothing},
    {0xFE534D42, "smb3", OldCopies::mayStay, kNothing},
    {0x517B, "smb", OldCopies::mayStay, kNothing},
    {0x01021997, "9p", OldCopies::mayStay, kNothing},
    {0x00C36400, "ceph", OldCopies::mayStay, kNothing},
    {0x5346414F, "afs", OldCopies::mayStay, kNothing},
    {0x6B414653, "kafs", OldCopies::mayStay, kNothing},
    {0x73757245, "coda", OldCopies::mayStay, kNothing},
    {0x0BD00BD0, "lustre", OldCopies::mayStay, kNothing},
    {0x564C, "ncp", OldCopies::mayStay, kNothing},
};

// The row of a magic number; nullptr for a kind not listed.
const FileSystemKind* fileSystemKind(std::uint32_t magic) {
  for (const FileSystemKind& kind : kKinds) {
    if (kind.magic == magic) return &kind;
  }
  return nullptr;
}

}  // namespace

FactsToRead factsToRead(std::uint32_t magic) {
  const FileSystemKind* kind = fileSystemKind(magic);
  return kind != nullptr ? kind->facts : kNothing;
}

bool oldCopiesMayStay(const FileFacts& facts) {
  if (facts.journalsData || facts.sharesExtents || facts.inlineData) return true;
  const FileSystemKind* kind = fileSystemKind(facts.fileSystem);
  if (kind == nullptr) return false;
  switch (kind->oldCopies) {
    case OldCopies::inPlace:
      return false;
    case OldCopies::mayStay:
      return true;
    case OldCopies::stayUnlessNoCow:
      return !facts.noCopyOnWrite;
  }
  return true;
}

bool keepsBlocksInPlace(const FileFacts& facts) {
  if (facts.journalsData || facts.sharesExtents || facts.inlineData) return false;
  const FileSystemKind* kind = fileSystemKind(facts.fileSystem);
  return kind != nullptr && kind->keepsBlocksInPlace;
}

}  // namespace fp::disk
