#pragma once
// The kinds of file system on which an overwrite in place may not reach the file's old data,
// known by their magic numbers (statfs f_type): copy-on-write and log-structured file systems
// write the new bytes elsewhere, an overlay leaves the lower layer's copy whole, and a network
// or user-space file system does whatever its server or daemon does. Every other kind (ext4,
// xfs, vfat, tmpfs and the like) overwrites in place.

#include <cstdint>

namespace fp::disk {

// Whether the file system's answer depends on the No_COW attribute, which is then worth reading.
bool honoursNoCow(std::uint32_t magic);

// Whether old copies of a file's content may stay on its disk after it is overwritten in place.
bool oldCopiesMayStay(std::uint32_t magic, bool noCopyOnWrite);

}  // namespace fp::disk
