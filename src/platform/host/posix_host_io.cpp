#include "platform/host/posix_host_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/host/interrupted_calls.h"

namespace fp::disk {
namespace {

EntryKind kindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::file;
  if (S_ISDIR(mode)) return EntryKind::directory;
  return EntryKind::other;
}

constexpr unsigned kStatxWanted = STATX_TYPE | STATX_INO | STATX_NLINK | STATX_BTIME | STATX_UID;

// A birth time in nanoseconds since the epoch. A file system may keep times centuries away
// (ext4 to the year 2446, XFS to 2486) that 64-bit nanoseconds cannot hold (past 2262): those
// count as the farthest time that can, which still tells them from every file born in range.
std::int64_t nanosecondsOf(const struct statx_timestamp& time) {
  constexpr std::int64_t kPerSecond = 1'000'000'000;
  std::int64_t nanoseconds = 0;
  if (__builtin_mul_overflow(time.tv_sec, kPerSecond, &nanoseconds) ||
      __builtin_add_overflow(nanoseconds, std::int64_t{time.tv_nsec}, &nanoseconds)) {
    return time.tv_sec < 0 ? std::numeric_limits<std::int64_t>::min()
                           : std::numeric_limits<std::int64_t>::max();
  }
  return nanoseconds;
}

FileIdentity identityOf(const struct statx& st) {
  FileIdentity identity{::makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino, std::nullopt};
  if ((st.stx_mask & STATX_BTIME) != 0) identity.bornNanoseconds = nanosecondsOf(st.stx_btime);
  return identity;
}

// The entry's statx, not following a link; retried where a signal interrupted it.
int statxAt(Fd directory, const char* name, int flags, struct statx& st) {
  return retryInterrupted([&] { return ::statx(directory, name, flags, kStatxWanted, &st); });
}

int fstatOf(Fd fd, struct stat& st) {
  return retryInterrupted([&] { return ::fstat(fd, &st); });
}

// Why an open descriptor is refused as no regular file (or the host's refusal to tell).
Refusal refusalUnlessRegular(Fd fd) {
  struct stat st {};
  if (fstatOf(fd, st) != 0) return refusalFromErrno(errno);
  return S_ISREG(st.st_mode) ? Refusal::none : Refusal::access;
}

// Some file systems (network and user-space ones) answer a write to a read-only mount with a
// plain access refusal; the mount flags tell the two apart.
Refusal accessOrWriteProtected(Fd directory, int error) {
  Refusal refusal = refusalFromErrno(error);
  if (refusal != Refusal::access) return refusal;
  struct statvfs fs {};
  if (retryInterrupted([&] { return ::fstatvfs(directory, &fs); }) == 0 &&
      (fs.f_flag & ST_RDONLY) != 0) {
    return Refusal::writeProtected;
  }
  return refusal;
}

// A lock or lease of another program against this access. The file system may not be able to
// answer either probe (no lock support): then nothing is known to conflict.
bool lockedByAnother(Fd file, Access access) {
  const bool exclusive = access != Access::read;
  if (retryInterrupted([&] { return ::flock(file, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB); }) ==
      0) {
    (void)retryInterrupted([&] { return ::flock(file, LOCK_UN); });
  } else if (errno == EWOULDBLOCK) {
    return true;
  }
  struct flock probe {};
  probe.l_type = exclusive ? F_WRLCK : F_RDLCK;
  probe.l_whence = SEEK_SET;
  return retryInterrupted([&] { return ::fcntl(file, F_OFD_GETLK, &probe); }) == 0 &&
         probe.l_type != F_UNLCK;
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
  const int fd = retryInterrupted([&] {
    return parent == kNoFd
               ? ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC)
               : ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  });
  if (fd >= 0) return {Refusal::none, fd};
  const int error = errno;
  // A missing component, a file where a directory should be, or a link that is not followed:
  // in every case there is no directory of that name.
  if (error == ENOENT || error == ENOTDIR || error == ELOOP)
    return refused<Fd>(Refusal::pathNotFound);
  return refused<Fd>(refusalFromErrno(error));
}

Answer<FileIdentity> PosixHostIo::identify(Fd fd) {
  struct statx st {};
  if (statxAt(fd, "", AT_EMPTY_PATH, st) != 0) {
    return refused<FileIdentity>(refusalFromErrno(errno));
  }
  return {Refusal::none, identityOf(st)};
}

Refusal PosixHostIo::readDirectory(Fd directory, HostListing& out) {
  out.names.clear();
  out.entries.clear();
  if (retryInterrupted([&] { return ::lseek(directory, 0, SEEK_SET); }) < 0)
    return refusalFromErrno(errno);
  if (!buffer_) buffer_ = std::make_unique<std::uint64_t[]>(kBufferWords);
  char* buffer = reinterpret_cast<char*>(buffer_.get());
  for (;;) {
    const long got = retryInterrupted(
        [&] { return ::syscall(SYS_getdents64, directory, buffer, kBufferWords * 8); });
    if (got < 0) return refusalFromErrno(errno);
    if (got == 0) return Refusal::none;
    if (out.progress) out.progress(out.entries.size());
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
          if (retryInterrupted(
                  [&] { return ::fstatat(directory, name, &st, AT_SYMLINK_NOFOLLOW); }) != 0)
            continue;  // gone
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
  struct statx st {};
  if (statxAt(directory, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, st) != 0) {
    return refused<EntryStat>(refusalFromErrno(errno));
  }
  EntryStat entry{kindOfMode(st.stx_mode), identityOf(st), st.stx_nlink, false,
                  st.stx_uid != ::geteuid()};
  if ((st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
    entry.mountPoint = (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  } else {
    // An older host: a mount of another file system shows at least another device.
    struct stat dir {};
    entry.mountPoint = fstatOf(directory, dir) == 0 && dir.st_dev != entry.identity.device;
  }
  return {Refusal::none, entry};
}

Answer<bool> PosixHostIo::writable(Fd directory, const char* name) {
  if (retryInterrupted([&] {
        return ::faccessat(directory, name, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW);
      }) == 0) {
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

  const int fd = retryInterrupted([&] {
    return ::openat(directory, name,
                    openFlags(access) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  });
  if (fd < 0) {
    const int error = errno;
    // The entry was replaced after the check above by a link or a FIFO without reader.
    if (error == ELOOP || error == ENXIO) return refused<Fd>(Refusal::access);
    return refused<Fd>(access == Access::read ? refusalFromErrno(error)
                                              : accessOrWriteProtected(directory, error));
  }
  // What was looked at above may have been replaced meanwhile: what counts is what is open.
  Refusal refusal = refusalUnlessRegular(fd);
  if (refusal == Refusal::none && lockedByAnother(fd, access)) refusal = Refusal::sharing;
  if (refusal != Refusal::none) {
    ::close(fd);
    return refused<Fd>(refusal);
  }
  return {Refusal::none, fd};
}

Refusal PosixHostIo::createFile(Fd directory, const char* name) {
  const int fd = retryInterrupted([&] {
    return ::openat(directory, name,
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  });
  if (fd < 0) {
    const int error = errno;
    // The directory cannot take the entry, whether for lack of entries or of space to grow.
    if (error == ENOSPC || error == EDQUOT || error == EMLINK) return Refusal::directoryFull;
    return accessOrWriteProtected(directory, error);
  }
  return close(fd);
}

Answer<std::uint64_t> PosixHostIo::linkCount(Fd file) {
  struct stat st {};
  if (fstatOf(file, st) != 0) return refused<std::uint64_t>(refusalFromErrno(errno));
  return {Refusal::none, std::uint64_t{st.st_nlink}};
}

Answer<std::int64_t> PosixHostIo::length(Fd file) {
  struct stat st {};
  if (fstatOf(file, st) != 0) return refused<std::int64_t>(refusalFromErrno(errno));
  return {Refusal::none, std::int64_t{st.st_size}};
}

std::size_t PosixHostIo::writeBatch(Fd file, std::span<const WriteRequest> requests,
                                    std::span<WriteResult> results) {
  // Consecutive writes go to the host as one vectored write: each is still its own write of
  // the plan with its own result, but the host copies whole pages from them, so no page that
  // a 1000-byte write only partly covers has to be read first, and one system call carries a
  // thousand of them.
  std::size_t done = 0;
  while (done < requests.size()) {
    std::size_t end = done + 1;
    while (end < requests.size() && end - done < static_cast<std::size_t>(IOV_MAX) &&
           requests[end].offset ==
               requests[end - 1].offset + static_cast<std::int64_t>(requests[end - 1].length)) {
      ++end;
    }
    const std::size_t length = end - done;
    const std::size_t carried =
        writeRun(file, requests.subspan(done, length), results.subspan(done, length));
    done += carried;
    const WriteResult& last = results[done - 1];
    if (carried < length || last.refusal != Refusal::none ||
        last.written < requests[done - 1].length) {
      return done;
    }
  }
  return done;
}

std::size_t PosixHostIo::writeRun(Fd file, std::span<const WriteRequest> run,
                                  std::span<WriteResult> results) {
  // A host offset is signed 64-bit: a run that would reach past it is never handed over.
  constexpr auto kMaxOffset = std::numeric_limits<std::int64_t>::max();
  std::size_t total = 0;
  vectors_.clear();
  for (const WriteRequest& request : run) {
    if (request.offset < 0 || static_cast<std::uint64_t>(request.length) >
                                  static_cast<std::uint64_t>(kMaxOffset - request.offset)) {
      break;
    }
    vectors_.push_back({const_cast<void*>(request.data), request.length});
    total += request.length;
  }
  if (vectors_.empty()) {
    results[0] = WriteResult{Refusal::badPosition, 0};
    return 1;
  }
  ssize_t n = 0;
  if (total > 0) {
    n = retryInterrupted([&] {
      return ::pwritev(file, vectors_.data(), static_cast<int>(vectors_.size()),
                       static_cast<off_t>(run.front().offset));
    });
    if (n < 0) {
      const int error = errno;
      results[0] = WriteResult{error == EINVAL ? Refusal::badPosition : refusalFromErrno(error), 0};
      return 1;
    }
  }
  // A long run goes on its way to the disk at once rather than when the sync asks for it, so
  // that the disk writes while the next runs are copied. Only a start, made by the starter's
  // thread: the sync still waits for all of it and reports what failed.
  if (n > 0 && static_cast<std::size_t>(n) >= kWritebackFrom) {
    writeback_.start(file, run.front().offset, n);
  }
  // The byte count back to the writes: those it covers were made in full; the one where it
  // stopped stored fewer bytes than asked, and those behind it were not made.
  auto left = static_cast<std::size_t>(n);
  for (std::size_t i = 0; i < vectors_.size(); ++i) {
    const std::size_t written = std::min(left, run[i].length);
    results[i] = WriteResult{Refusal::none, written};
    left -= written;
    if (written < run[i].length) return i + 1;
  }
  if (vectors_.size() < run.size()) {
    results[vectors_.size()] = WriteResult{Refusal::badPosition, 0};
    return vectors_.size() + 1;
  }
  return run.size();
}

Refusal PosixHostIo::sync(Fd file) {
  writeback_.forget(file);  // the sync writes whatever is still to start
  if (retryInterrupted([&] { return ::fdatasync(file); }) == 0) return Refusal::none;
  return refusalFromErrno(errno);
}

Refusal PosixHostIo::syncDirectory(Fd directory) {
  if (retryInterrupted([&] { return ::fsync(directory); }) == 0) return Refusal::none;
  const int error = errno;
  // A file system that keeps no directory to sync (some network and user-space ones) has
  // nothing that could be lost.
  if (error == EINVAL || error == ENOSYS) return Refusal::none;
  return refusalFromErrno(error);
}

Refusal PosixHostIo::close(Fd fd) {
  writeback_.forget(fd);  // no start may reach the number once it is another file's
  // On Linux the descriptor is gone whatever close answers, so it is never closed again (that
  // could close a descriptor another thread has opened since). A signal that interrupted it
  // (EINTR) cut short no more than the wait: the file system's own failures are the ones
  // that mean data may be lost.
  if (::close(fd) == 0 || errno == EINTR) return Refusal::none;
  return refusalFromErrno(errno);
}

Refusal PosixHostIo::rename(Fd fromDirectory, const char* from, Fd toDirectory, const char* to) {
  auto entry = lookup(fromDirectory, from);
  if (!entry.ok()) return entry.refusal;
  if (entry.value.kind != EntryKind::file) return Refusal::notFound;
  if (retryInterrupted(
          [&] { return ::renameat2(fromDirectory, from, toDirectory, to, RENAME_NOREPLACE); }) == 0)
    return Refusal::none;
  const int error = errno;
  if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP)
    return renameByLink(fromDirectory, from, toDirectory, to, entry.value.identity);
  return accessOrWriteProtected(fromDirectory, error);
}

// Where the file system cannot refuse to replace (NFS, some user-space ones), the new name is
// made as a second link, which the host refuses when the name is taken, then the old one goes:
// a name made by another program meanwhile makes the link fail and is never replaced. A file
// system that has no links either is refused: no other way renames without a moment in which
// a plain rename could replace what came.
Refusal PosixHostIo::renameByLink(Fd fromDirectory, const char* from, Fd toDirectory,
                                  const char* to, const FileIdentity& file) {
  if (retryInterrupted([&] { return ::linkat(fromDirectory, from, toDirectory, to, 0); }) != 0)
    return accessOrWriteProtected(fromDirectory, errno);
  if (retryInterrupted([&] { return ::unlinkat(fromDirectory, from, 0); }) == 0)
    return Refusal::none;
  const int error = errno;
  // The file keeps its old name: the new one goes again, if it still leads to the file.
  auto made = lookup(toDirectory, to);
  if (made.ok() && made.value.identity.device == file.device &&
      made.value.identity.inode == file.inode) {
    (void)retryInterrupted([&] { return ::unlinkat(toDirectory, to, 0); });
  }
  return accessOrWriteProtected(fromDirectory, error);
}

Refusal PosixHostIo::removeFile(Fd directory, const char* name) {
  auto entry = lookup(directory, name);
  if (!entry.ok()) return entry.refusal;
  if (entry.value.kind != EntryKind::file) return Refusal::access;
  struct statvfs fs {};
  if (retryInterrupted([&] { return ::fstatvfs(directory, &fs); }) == 0 &&
      (fs.f_flag & ST_RDONLY) != 0) {
    return Refusal::writeProtected;
  }
  // A file the program may not write is read-only, and a read-only file is not deleted.
  auto mayWrite = writable(directory, name);
  if (!mayWrite.ok()) return mayWrite.refusal;
  if (!mayWrite.value) return Refusal::access;
  if (retryInterrupted([&] { return ::unlinkat(directory, name, 0); }) == 0) return Refusal::none;
  return accessOrWriteProtected(directory, errno);
}

}  // namespace fp::disk
