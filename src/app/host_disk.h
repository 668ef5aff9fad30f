#pragma once
// The host's disks as the running program uses them: the mounts as drives, the Linux system
// calls behind the host I/O door, the short-name view of the directories (the host's names read
// in the locale's charset), and the services that the lists and the file operations build on
// them. One object for the whole run, because
// the short names it hands out must stay the same until the program ends.

#include "app/disk_list_source.h"
#include "files/file_services.h"
#include "platform/codepage/name_charset.h"
#include "platform/dos/dos_disk.h"
#include "platform/drives/drive_table.h"
#include "platform/drives/mount_drive_source.h"
#include "platform/host/background_closer.h"
#include "platform/host/posix_host_io.h"

namespace fp::app {

struct HostDisk {
  explicit HostDisk(cp850::NameCharset charset) : names(charset) {}

  cp850::NameCharset names;
  disk::PosixHostIo io;
  disk::SysfsDeviceFacts facts;
  disk::MountDriveSource source{facts};
  disk::DriveTable drives{source, io, names};
  disk::DosDisk dos{drives, io};
  // The last descriptor of a wiped file is closed here, away from the screen; the program
  // waits for it before it ends (closer.waitForAll(), and at the latest when this goes).
  disk::BackgroundCloser closer{io};
  DiskListSource lists{dos};
  FileServices files{dos, &closer};
};

}  // namespace fp::app
