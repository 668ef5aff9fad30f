#pragma once
// The kinds of file system on which an overwrite in place may not reach the file's old data,
// known by their magic numbers (statfs f_type): copy-on-write and log-structured file systems
// write the new bytes elsewhere, an overlay leaves the lower layer's copy whole, and a network
// or user-space file system does whatever its server or daemon does. Every other kind (ext4,
// xfs, vfat, tmpfs and the like) overwrites in place, unless the file's own facts say that a
// copy lies elsewhere: a journal that holds its data, blocks it shares with another file, or
// data inline in metadata that is journalled or copied on write.

#include <cstdint>

#include "platform/host/host_io.h"

namespace fp::disk {

// Which of a file's facts its kind of file system has, and which are therefore worth reading.
struct FactsToRead {
  bool noCopyOnWrite = false;  // the No_COW attribute decides whether it copies on write
  bool journalsData = false;   // its data may go through the journal (ext3, ext4)
  bool sharesExtents = false;  // files may share blocks (reflink copies, snapshots)
  bool inlineData = false;     // small files may lie inline in journalled or copied metadata
};
FactsToRead factsToRead(std::uint32_t magic);

// Whether old copies of the file's content may stay on its disk after it is overwritten in
// place.
bool oldCopiesMayStay(const FileFacts& facts);

// Whether an overwrite of the file keeps its blocks where they are (ext2/3/4 without journalled
// data, xfs without shared blocks, FAT, exFAT): where it does, a file found on other blocks
// after its overwrite was not overwritten where its content lay.
bool keepsBlocksInPlace(const FileFacts& facts);

}  // namespace fp::disk
