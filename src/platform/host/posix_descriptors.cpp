// PosixHostIo's answers about an open descriptor itself: the generation of its file and a
// second descriptor of it.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "platform/host/posix_host_io.h"

namespace fp::disk {

Answer<std::optional<std::uint64_t>> PosixHostIo::generation(Fd file) {
  unsigned int generation = 0;
  if (::ioctl(file, FS_IOC_GETVERSION, &generation) == 0) return {Refusal::none, generation};
  // A file system that keeps none (tmpfs and the like) answers that it has no such request.
  if (errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS)
    return {Refusal::none, std::nullopt};
  return refused<std::optional<std::uint64_t>>(refusalFromErrno(errno));
}

Answer<Fd> PosixHostIo::duplicate(Fd file) {
  const int fd = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return refused<Fd>(refusalFromErrno(errno));
  return {Refusal::none, fd};
}

}  // namespace fp::disk
