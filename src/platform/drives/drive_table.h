#pragma once
// The drives of the system. C: is the first drive the source names (the host's root "/" on a
// real machine); the others follow from D: in the order the source first gives them.
//
// Letters are sticky for the whole run: a letter names one mount point and a mount point keeps
// its letter, so that a path held in a list or typed by the user always means the disk it
// meant. A drive whose mount goes away keeps its letter and its place and is "not ready" until
// something is mounted there again; a new mount point takes the next letter never used in this
// run. Nothing is ever read from or written to the directory underneath a mount point by
// mistake: a drive's root is taken only while the source vouches for it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/codepage/name_charset.h"
#include "platform/drives/medium.h"
#include "platform/host/host_io.h"

namespace fp::disk {

// The current drive, the one a path without a drive letter is on: the first drive the source
// names takes its letter, and the program never changes it.
inline constexpr char kCurrentDrive = 'C';

enum class DriveKind { fixed, removable, network };

struct DriveSpec {
  std::string root;  // absolute host path of the drive's root directory
  DriveKind kind = DriveKind::fixed;
  std::string label;  // host bytes: the volume label of a fixed disk, the source of a network one
  // The mount that the source found at `root` (the mount ID of /proc/self/mountinfo); 0 where
  // the source cannot tell, as for directories that are drives in tests.
  std::uint64_t mountId = 0;
};

// Where the drives come from: the host's mounts (mount_drive_source.h), or for tests temporary
// directories.
class DriveSource {
 public:
  virtual ~DriveSource() = default;
  // The drives there are now, each mount point once.
  virtual std::vector<DriveSpec> drives() = 0;
  // The host path of the process's working directory at start; empty when it is unknown.
  virtual std::string workingDirectory() = 0;
  // The mount ID of the mount that holds an open directory; nullopt where it cannot be told.
  virtual std::optional<std::uint64_t> mountOf(Fd) { return std::nullopt; }
  // What the medium under a drive's open root is known by: its device alone, unless the source
  // can read more.
  virtual MediumId medium(Fd, const FileIdentity& root) { return {{}, 0, root.device}; }
};

struct Drive {
  char letter;
  DriveSpec spec;                    // as the source gave it last
  bool mounted;                      // the source listed the drive when it was read last
  std::optional<FileIdentity> root;  // identity of the root taken for the drive, if any yet
  MediumId medium;                   // the medium of that root
};

class DriveTable {
 public:
  // The host's names on these drives (file names, labels, mount points) are read in `names`,
  // the charset of the program's locale.
  DriveTable(DriveSource& source, HostIo& io, cp850::NameCharset names = {});

  // Reads the source again (the drive list does so whenever it enumerates the drives): drives
  // that left are not ready, new mount points take new letters, and a root is taken afresh
  // at the next opening where the source cannot tell whether its mount is still the same.
  void refresh();

  // Every drive of the run, in ascending order of letter.
  const std::vector<Drive>& drives() const { return drives_; }
  const Drive* find(char letter) const;

  // The drive value a drive list shows: "C:", "D: [LABEL]" for a labelled fixed disk (the
  // label upper-cased, without dots), "N: [SOURCE]" for a network drive, the letter alone for a
  // removable one or one not mounted now. A fixed disk without a label shows the last part of
  // its mount point in its place ("E: [BACKUP]" for /mnt/backup): the letter alone would not
  // tell which mount it is. Code page 850; brackets in a label become "_", since the lists drop
  // bracketed text from a drive value.
  std::string driveValue(const Drive& drive) const;

  const cp850::NameCharset& names() const { return names_; }

  // Opens the drive's root: notReady when nothing is mounted there, or when it is no longer the
  // directory that the table took and the source cannot vouch for what is there now;
  // unknownUnit for a letter the table lacks. A file system mounted again at the mount point is
  // that drive again.
  Answer<Fd> openRoot(char letter);

  // The medium in the drive now, as openRoot finds the drive.
  Answer<MediumId> medium(char letter);

  // The host path of the process's working directory at start, when it lies on drive C:.
  const std::string& workingDirectory() const { return workingDirectory_; }

  HostIo& io() { return io_; }

 private:
  Drive* findDrive(char letter);
  bool vouched(const Drive& drive, Fd root);

  DriveSource& source_;
  HostIo& io_;
  cp850::NameCharset names_;
  std::vector<Drive> drives_;
  char nextLetter_ = kCurrentDrive;
  std::string workingDirectory_;
};

}  // namespace fp::disk
