#pragma once
// The one descriptor the wipe has of a file it destroys, from the existence check to the
// delete: opened once for writing, it does the overwrite, proves the delete and is the last to
// close, and it holds the file's lease, which keeps every other program out of the file. The
// file numbers the wipe opens the file under are second descriptors of it (closing one keeps
// the lease). What the file was when it was held, under the lease, is what its overwrite must
// reach: its size, and where its bytes lay on the disk.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/host_io.h"

namespace fp {

struct HeldFile {
  disk::Fd fd = disk::kNoFd;
  disk::FileIdentity identity;
  disk::Lease lease = disk::Lease::none;
  std::int64_t size = 0;
  // Nothing where the disk cannot tell.
  std::optional<std::vector<disk::PhysicalExtent>> blocks;
  // Its file system overwrites in place: spaces that do not lie on `blocks` after the overwrite
  // went elsewhere.
  bool blocksStayInPlace = false;
  // The medium went and came back since: the descriptor belongs to the mount that went.
  bool onGoneMount = false;
};

}  // namespace fp
