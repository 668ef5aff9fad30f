// PosixHostIo's answers about an open descriptor itself: the generation of its file, a second
// descriptor of it, and where its directory lies now.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/host/interrupted_calls.h"
#include "platform/host/posix_host_io.h"

namespace fp::disk {

Answer<std::optional<std::uint64_t>> PosixHostIo::generation(Fd file) {
  unsigned int generation = 0;
  if (retryInterrupted([&] { return ::ioctl(file, FS_IOC_GETVERSION, &generation); }) == 0)
    return {Refusal::none, generation};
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

Answer<std::string> PosixHostIo::pathOf(Fd directory) {
  const std::string link = "/proc/self/fd/" + std::to_string(directory);
  std::string path(4096, '\0');
  const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
  if (n < 0) return refused<std::string>(refusalFromErrno(errno));
  if (static_cast<std::size_t>(n) == path.size()) return refused<std::string>(Refusal::other);
  path.resize(static_cast<std::size_t>(n));
  // What the host shows of a directory that has been removed; no directory bears the name.
  constexpr std::string_view kRemoved = " (deleted)";
  if (path.empty() || path.front() != '/' || path.ends_with(kRemoved))
    return refused<std::string>(Refusal::notFound);
  return {Refusal::none, std::move(path)};
}

}  // namespace fp::disk
