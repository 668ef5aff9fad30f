#pragma once
// The host's map of the blocks of an open file (FIEMAP): which stretches of it the file system
// holds blocks for, and which of those another file shares. Behind what the host door answers
// about where a file's data lies and whether an overwrite reaches all of its copies.

#include <cstdint>
#include <functional>

#include "platform/host/host_io.h"

namespace fp::disk {

struct FileExtent {
  std::int64_t offset;  // 0-based, in the file
  std::int64_t length;
  bool shared;   // another file holds the same blocks
  bool inlined;  // the data lies in the file system's metadata, in no block of its own
  std::uint64_t physical = 0;  // where on the device it begins, where `located`
  // Its place on the device is known: not data still waiting for blocks, nor kept inline,
  // encoded or packed with other files' where no place of its own can be told.
  bool located = true;
};

// asItIs: the map as the file system has it now. writtenOutFirst: the file's data waiting in
// the page cache written out first, so that each extent has its blocks.
enum class ExtentMap { asItIs, writtenOutFirst };

// Hands `each` the extents of [0, size) of the open file in ascending order, written,
// unwritten and not yet allocated ones alike, until `each` answers false. Answers false where
// the file system keeps no such map (tmpfs, network and user-space file systems), a refusal
// where the host failed.
Answer<bool> forEachExtent(Fd file, std::int64_t size,
                           const std::function<bool(const FileExtent&)>& each,
                           ExtentMap map = ExtentMap::asItIs);

}  // namespace fp::disk
