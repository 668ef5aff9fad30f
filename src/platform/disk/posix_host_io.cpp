#include "platform/disk/posix_host_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fp::disk {
namespace {

EntryKind kindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::file;
  if (S_ISDIR(mode)) return EntryKind::directory;
  return EntryKind::other;
}

// Some file systems (network and user-space ones) answer a write to a read-only mount with a
// plain access refusal; the mount flags tell the two apart.
Refusal accessOrWriteProtected(Fd directory, int error) {
  Refusal refusal = refusalFromErrno(error);
  if (refusal != Refusal::access) return refusal;
  struct statvfs fs {};
  if (::fstatvfs(directory, &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0) {
    return Refusal::writeProtected;
  }
  return refusal;
}

// A lock or lease of another program against this access. The file system may not be able to
// answer either probe (no lock support): then nothing is known to conflict.
bool lockedByAnother(Fd file, Access access) {
  const bool exclusive = access != Access::read;
  if (::flock(file, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
    ::flock(file, LOCK_UN);
  } else if (errno == EWOULDBLOCK) {
    return true;
  }
  struct flock probe {};
  probe.l_type = exclusive ? F_WRLCK : F_RDLCK;
  probe.l_whence = SEEK_SET;
  return ::fcntl(file, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

int openFlags(Access access) {
  switch (access) {
    case Access::read:
      return O_RDONLY;
    case Access::write:
      return O_WRONLY;
    case Access::readWrite:
      return O_RDWR;
  }
  return O_RDONLY;
}

struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

}  // namespace

Answer<Fd> PosixHostIo::openDirectory(Fd parent, const char* name) {
  const int fd = parent == kNoFd
                     ? ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                     : ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return {Refusal::none, fd};
  const int error = errno;
  // A missing component, a file where a directory should be, or a link that is not followed:
  // in every case there is no directory of that name.
  if (error == ENOENT || error == ENOTDIR || error == ELOOP)
    return refused<Fd>(Refusal::pathNotFound);
  return refused<Fd>(refusalFromErrno(error));
}

Answer<FileIdentity> PosixHostIo::identify(Fd fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return refused<FileIdentity>(refusalFromErrno(errno));
  return {Refusal::none, FileIdentity{st.st_dev, st.st_ino}};
}

Refusal PosixHostIo::readDirectory(Fd directory, HostListing& out) {
  out.names.clear();
  out.entries.clear();
  if (::lseek(directory, 0, SEEK_SET) < 0) return refusalFromErrno(errno);
  if (!buffer_) buffer_ = std::make_unique<std::uint64_t[]>(kBufferWords);
  char* buffer = reinterpret_cast<char*>(buffer_.get());
  for (;;) {
    const long got = ::syscall(SYS_getdents64, directory, buffer, kBufferWords * 8);
    if (got < 0) {
      if (errno == EINTR) continue;
      return refusalFromErrno(errno);
    }
    if (got == 0) return Refusal::none;
    for (long at = 0; at < got;) {
      const auto* d = reinterpret_cast<const LinuxDirent64*>(buffer + at);
      at += d->d_reclen;
      const char* name = d->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      EntryKind kind = EntryKind::other;
      switch (d->d_type) {
        case DT_REG:
          kind = EntryKind::file;
          break;
        case DT_DIR:
          kind = EntryKind::directory;
          break;
        case DT_UNKNOWN: {
          struct stat st {};
          if (::fstatat(directory, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone
          kind = kindOfMode(st.st_mode);
          break;
        }
        default:
          break;
      }
      const std::size_t length = std::strlen(name);
      out.entries.push_back(
          {static_cast<std::uint32_t>(out.names.size()), static_cast<std::uint16_t>(length), kind});
      out.names.append(name, length + 1);
    }
  }
}

Answer<EntryStat> PosixHostIo::lookup(Fd directory, const char* name) {
  struct stat st {};
  if (::fstatat(directory, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return refused<EntryStat>(refusalFromErrno(errno));
  }
  return {Refusal::none, EntryStat{kindOfMode(st.st_mode), FileIdentity{st.st_dev, st.st_ino}}};
}

Answer<bool> PosixHostIo::writable(Fd directory, const char* name) {
  if (::faccessat(directory, name, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0) {
    return {Refusal::none, true};
  }
  const int error = errno;
  if (error == EACCES || error == EPERM || error == EROFS) return {Refusal::none, false};
  return refused<bool>(refusalFromErrno(error));
}

Answer<Fd> PosixHostIo::openFile(Fd directory, const char* name, Access access) {
  // Only a regular file is ever opened: a device node may act on open, and a FIFO may block.
  auto entry = lookup(directory, name);
  if (!entry.ok()) return refused<Fd>(entry.refusal);
  if (entry.value.kind != EntryKind::file) return refused<Fd>(Refusal::access);

  const int fd =
      ::openat(directory, name, openFlags(access) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // The entry was replaced after the check above by a link or a FIFO without reader.
    if (error == ELOOP || error == ENXIO) return refused<Fd>(Refusal::access);
    return refused<Fd>(access == Access::read ? refusalFromErrno(error)
                                              : accessOrWriteProtected(directory, error));
  }
  struct stat st {};
  Refusal refusal = Refusal::none;
  if (::fstat(fd, &st) != 0) {
    refusal = refusalFromErrno(errno);
  } else if (!S_ISREG(st.st_mode)) {
    refusal = Refusal::access;
  } else if (lockedByAnother(fd, access)) {
    refusal = Refusal::sharing;
  }
  if (refusal != Refusal::none) {
    ::close(fd);
    return refused<Fd>(refusal);
  }
  return {Refusal::none, fd};
}

Refusal PosixHostIo::createFile(Fd directory, const char* name) {
  const int fd = ::openat(directory, name,
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    // The directory cannot take the entry, whether for lack of entries or of space to grow.
    if (error == ENOSPC || error == EDQUOT || error == EMLINK) return Refusal::directoryFull;
    return accessOrWriteProtected(directory, error);
  }
  return close(fd);
}

Answer<std::int64_t> PosixHostIo::length(Fd file) {
  struct stat st {};
  if (::fstat(file, &st) != 0) return refused<std::int64_t>(refusalFromErrno(errno));
  return {Refusal::none, static_cast<std::int64_t>(st.st_size)};
}

Answer<std::size_t> PosixHostIo::write(Fd file, std::int64_t offset, const void* data,
                                       std::size_t length) {
  const auto* bytes = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n =
        ::pwrite(file, bytes + done, length - done, static_cast<off_t>(offset + done));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || done > 0) break;  // the host stored part of it: a short write
    const int error = errno;
    if (error == EINVAL) return refused<std::size_t>(Refusal::badPosition);
    return refused<std::size_t>(refusalFromErrno(error));
  }
  return {Refusal::none, done};
}

std::size_t PosixHostIo::writeBatch(Fd file, std::span<const WriteRequest> requests,
                                    std::span<WriteResult> results) {
  // The ordered writer's pwrite mode (its default): every request is still its own positioned
  // write, made at once and in order, and its hints (reading the file ahead of the writes,
  // starting writeback behind them) spare a read of each page that a 1000-byte write only partly
  // covers. Its io_uring mode was measured slower: the writes are small and each is linked to
  // the one before it, so the ring adds its overhead and gains no parallelism.
  if (!writer_) writer_ = uring::OrderedWriter::create();
  writes_.clear();
  for (const WriteRequest& request : requests) {
    writes_.push_back({static_cast<std::uint64_t>(request.offset), request.length, request.data});
  }
  writeResults_.resize(requests.size());
  const std::size_t made = writer_->write(file, writes_, writeResults_);
  // The writes made in full, and the one that failed or came back short, if any.
  const std::size_t carried = made < requests.size() ? made + 1 : made;
  for (std::size_t i = 0; i < carried; ++i) {
    const long result = writeResults_[i];
    if (result >= 0) {
      results[i] = WriteResult{Refusal::none, static_cast<std::size_t>(result)};
    } else {
      const int error = static_cast<int>(-result);
      results[i] = WriteResult{error == EINVAL ? Refusal::badPosition : refusalFromErrno(error), 0};
    }
  }
  return carried;
}

Refusal PosixHostIo::readAhead(Fd file, std::int64_t offset, std::int64_t length) {
  return refusalFromErrno(::posix_fadvise(file, offset, length, POSIX_FADV_WILLNEED));
}

Refusal PosixHostIo::sync(Fd file) {
  for (;;) {
    if (::fdatasync(file) == 0) return Refusal::none;
    if (errno != EINTR) return refusalFromErrno(errno);
  }
}

Refusal PosixHostIo::close(Fd fd) {
  // On Linux the descriptor is gone whatever close answers; a failure means data may be lost.
  if (::close(fd) == 0) return Refusal::none;
  return errno == EINTR ? Refusal::deviceError : refusalFromErrno(errno);
}

Refusal PosixHostIo::rename(Fd fromDirectory, const char* from, Fd toDirectory, const char* to) {
  auto entry = lookup(fromDirectory, from);
  if (!entry.ok()) return entry.refusal;
  if (entry.value.kind != EntryKind::file) return Refusal::notFound;
  if (::renameat2(fromDirectory, from, toDirectory, to, RENAME_NOREPLACE) == 0)
    return Refusal::none;
  int error = errno;
  if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
    // The file system cannot refuse to replace: look first, and rename only onto nothing.
    struct stat st {};
    if (::fstatat(toDirectory, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return Refusal::exists;
    if (errno != ENOENT) return refusalFromErrno(errno);
    if (::renameat(fromDirectory, from, toDirectory, to) == 0) return Refusal::none;
    error = errno;
  }
  return accessOrWriteProtected(fromDirectory, error);
}

Refusal PosixHostIo::removeFile(Fd directory, const char* name) {
  auto entry = lookup(directory, name);
  if (!entry.ok()) return entry.refusal;
  if (entry.value.kind != EntryKind::file) return Refusal::access;
  struct statvfs fs {};
  if (::fstatvfs(directory, &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0) {
    return Refusal::writeProtected;
  }
  // A file the program may not write is read-only, and a read-only file is not deleted.
  auto mayWrite = writable(directory, name);
  if (!mayWrite.ok()) return mayWrite.refusal;
  if (!mayWrite.value) return Refusal::access;
  if (::unlinkat(directory, name, 0) == 0) return Refusal::none;
  return accessOrWriteProtected(directory, errno);
}

}  // namespace fp::disk
