// PosixHostIo's answer to what a file is beyond its name: its links, its file system, and
// whether that file system keeps its content somewhere besides where an overwrite in place
// reaches (its No_COW and journal-data attributes, a journal mount or a file system that
// journals its data by its own default, shared or inline blocks).

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host/file_extents.h"
#include "platform/host/file_system_kinds.h"
#include "platform/host/interrupted_calls.h"
#include "platform/host/posix_host_io.h"

namespace fp::disk {
namespace {

// Whether the file system on `device` is mounted with data=journal: its superblock's options in
// /proc/self/mountinfo (the same for every mount of it). Read as the mount table says it, so
// that a file system the table does not show counts as without.
bool mountedDataJournal(dev_t device) {
  std::ifstream in("/proc/self/mountinfo");
  const std::string numbers = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  for (std::string line; std::getline(in, line);) {
    // id parent major:minor root mount-point options [optional fields] - type source options
    std::istringstream fields(line);
    std::string id, parent, onDevice, field, type, source, options;
    fields >> id >> parent >> onDevice;
    if (onDevice != numbers) continue;
    while (fields >> field && field != "-") {
    }
    fields >> type >> source >> options;
    if (("," + options + ",").find(",data=journal,") != std::string::npos) return true;
  }
  return false;
}

// Whether ext4 says that it journals the data of the file system on `device`: its effective
// options (/proc/fs/ext4/<device>/options) show data=journal also where the mount table does
// not, as for a file system whose superblock asks for it (tune2fs -o journal_data) mounted
// without a data= option. The device is named as the kernel names it, read from
// /sys/dev/block; one that cannot be named or read tells nothing.
bool ext4SaysDataJournal(dev_t device) {
  const std::string numbers = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  std::error_code error;
  const std::filesystem::path block =
      std::filesystem::read_symlink("/sys/dev/block/" + numbers, error);
  if (error || block.filename().empty()) return false;
  std::ifstream in("/proc/fs/ext4/" + block.filename().string() + "/options");
  for (std::string line; std::getline(in, line);) {
    if (line == "data=journal") return true;
  }
  return false;
}

// The file opened for reading, to read its attributes and its map of blocks: a descriptor for
// the same file as `file` or none (a file that cannot be opened so, or that was replaced in
// the meantime). It breaks no lease of another program's but a write lease.
Fd openSameForReading(Fd directory, const char* name, const struct stat& file) {
  const int fd = retryInterrupted([&] {
    return ::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  });
  if (fd < 0) return kNoFd;
  struct stat st {};
  if (retryInterrupted([&] { return ::fstat(fd, &st); }) == 0 && st.st_dev == file.st_dev &&
      st.st_ino == file.st_ino)
    return fd;
  ::close(fd);
  return kNoFd;
}

// Reads the facts that the file system has, through the file opened for reading: its
// attributes, then its map of blocks unless old copies may stay whatever it says. A fact that
// cannot be read is the careful answer: without No_COW, with its data journalled, with blocks
// shared or inline.
void readOwnFacts(Fd directory, const char* name, const struct stat& file, FactsToRead read,
                  FileFacts& facts) {
  const Fd fd = openSameForReading(directory, name, file);
  int flags = 0;
  const bool attributes =
      (read.noCopyOnWrite || read.journalsData) && fd != kNoFd &&
      retryInterrupted([&] { return ::ioctl(fd, FS_IOC_GETFLAGS, &flags); }) == 0;
  facts.noCopyOnWrite = read.noCopyOnWrite && attributes && (flags & FS_NOCOW_FL) != 0;
  if (read.journalsData) facts.journalsData = !attributes || (flags & FS_JOURNAL_DATA_FL) != 0;
  if ((read.sharesExtents || read.inlineData) && !oldCopiesMayStay(facts)) {
    bool shared = fd == kNoFd;
    bool inlined = fd == kNoFd;
    if (fd != kNoFd) {
      auto mapped =
          forEachExtent(fd, static_cast<std::int64_t>(file.st_size), [&](const FileExtent& extent) {
            shared = shared || extent.shared;
            inlined = inlined || extent.inlined;
            return !shared && !inlined;
          });
      shared = shared || !mapped.ok();
      inlined = inlined || !mapped.ok();
    }
    facts.sharesExtents = read.sharesExtents && shared;
    facts.inlineData = read.inlineData && inlined;
  }
  if (fd != kNoFd) ::close(fd);
}

}  // namespace

Answer<FileFacts> PosixHostIo::fileFacts(Fd directory, const char* name) {
  // A path descriptor reads the entry itself: it follows no link, needs no right to read the
  // file, never blocks, and breaks no lease of another program.
  const int fd =
      retryInterrupted([&] { return ::openat(directory, name, O_PATH | O_NOFOLLOW | O_CLOEXEC); });
  if (fd < 0) return refused<FileFacts>(refusalFromErrno(errno));
  struct stat st {};
  struct statfs fs {};
  Refusal refusal = Refusal::none;
  if (retryInterrupted([&] { return ::fstat(fd, &st); }) != 0 ||
      retryInterrupted([&] { return ::fstatfs(fd, &fs); }) != 0) {
    refusal = refusalFromErrno(errno);
  } else if (!S_ISREG(st.st_mode)) {
    refusal = Refusal::access;
  }
  ::close(fd);
  if (refusal != Refusal::none) return refused<FileFacts>(refusal);

  FileFacts facts;
  facts.identity = FileIdentity{st.st_dev, st.st_ino, std::nullopt};
  facts.links = st.st_nlink;
  facts.fileSystem = static_cast<std::uint32_t>(fs.f_type);
  FactsToRead read = factsToRead(facts.fileSystem);
  if (read.journalsData && (mountedDataJournal(st.st_dev) || ext4SaysDataJournal(st.st_dev))) {
    facts.journalsData = true;
    read.journalsData = false;  // the mount says it for every file
  }
  if (read.noCopyOnWrite || read.journalsData || read.sharesExtents || read.inlineData)
    readOwnFacts(directory, name, st, read, facts);
  return {Refusal::none, facts};
}

}  // namespace fp::disk
