#pragma once
// udev's /dev/disk/by-<key> directories: one symbolic link per block device, named by the
// device's label, UUID and the like, with unsafe characters written as \xHH.

#include <sys/types.h>

#include <string>

namespace fp::disk {

// The decoded name of the link in `directory` that leads to the block device `device`; empty
// when there is none (or no such directory, as where udev does not run).
std::string udevLinkName(const std::string& directory, dev_t device);

}  // namespace fp::disk
