#pragma once
// What a DOS path leads to on the host: the file that the disk's own name resolution finds
// (the same walk that opening the file takes), as the host names it, with its facts.

#include <span>
#include <string>
#include <vector>

#include "platform/disk/dos_disk.h"

namespace fp::disk {

struct ResolvedFile {
  std::string hostPath;                // absolute, in the host's bytes
  std::vector<std::string> hostParts;  // the names below the drive's root, the file's last
  FileFacts facts;
};

// The regular file that the parts name on the drive. Refused when the path leads to no
// regular file (nothing there, a directory, a link, a FIFO) or when the host cannot tell.
Answer<ResolvedFile> resolveFile(DosDisk& disk, char drive, std::span<const NamePart> directories,
                                 const NamePart& file);

}  // namespace fp::disk
