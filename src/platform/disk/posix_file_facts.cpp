// PosixHostIo's answer to what a file is beyond its name: its links, its file system and its
// No_COW attribute.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/disk/file_system_kinds.h"
#include "platform/disk/posix_host_io.h"

namespace fp::disk {
namespace {

// The attribute takes a descriptor open for reading; a file that cannot be opened so, or that
// was replaced in the meantime, counts as without it, which makes the warning the more careful.
bool hasNoCow(Fd directory, const char* name, const struct stat& file) {
  const int fd =
      ::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  int flags = 0;
  const bool same = ::fstat(fd, &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino;
  const bool read = same && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  ::close(fd);
  return read && (flags & FS_NOCOW_FL) != 0;
}

}  // namespace

Answer<FileFacts> PosixHostIo::fileFacts(Fd directory, const char* name) {
  // A path descriptor reads the entry itself: it follows no link, needs no right to read the
  // file, never blocks, and breaks no lease of another program.
  const int fd = ::openat(directory, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return refused<FileFacts>(refusalFromErrno(errno));
  struct stat st {};
  struct statfs fs {};
  Refusal refusal = Refusal::none;
  if (::fstat(fd, &st) != 0 || ::fstatfs(fd, &fs) != 0) {
    refusal = refusalFromErrno(errno);
  } else if (!S_ISREG(st.st_mode)) {
    refusal = Refusal::access;
  }
  ::close(fd);
  if (refusal != Refusal::none) return refused<FileFacts>(refusal);

  FileFacts facts;
  facts.identity = FileIdentity{st.st_dev, st.st_ino};
  facts.links = st.st_nlink;
  facts.fileSystem = static_cast<std::uint32_t>(fs.f_type);
  facts.noCopyOnWrite = honoursNoCow(facts.fileSystem) && hasNoCow(directory, name, st);
  return {Refusal::none, facts};
}

}  // namespace fp::disk
