#pragma once
// The volume label that a file system holds in its own superblock, read from its block device
// with libblkid: the label of a machine without udev (a container, a minimal system), where no
// /dev/disk/by-label link names it.

#include <string>

namespace fp::disk {

// The label of the file system on the block device `device`; empty when it has none, when the
// device is not a block device or the user may not read it.
std::string probedVolumeLabel(const std::string& device);

}  // namespace fp::disk
