#pragma once
// A file marked immutable: even root may not write, rename onto or delete it; or a directory
// marked append-only: names may be added to it, but none renamed or removed. The mark is taken
// off again at the end, so that the temporary directory can be removed.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>

namespace fp::testing {

class MarkedFile {
 public:
  MarkedFile(const std::filesystem::path& file, int mark) : file_(file), mark_(mark) {
    ok_ = set(true);
  }
  MarkedFile(const MarkedFile&) = delete;
  MarkedFile& operator=(const MarkedFile&) = delete;
  ~MarkedFile() {
    if (ok_) set(false);
  }
  bool ok() const { return ok_; }

 private:
  bool set(bool on) const {
    const int fd = ::open(file_.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | mark_) : (flags & ~mark_);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }
  std::filesystem::path file_;
  int mark_;
  bool ok_ = false;
};

struct ImmutableFile : MarkedFile {
  explicit ImmutableFile(const std::filesystem::path& file) : MarkedFile(file, FS_IMMUTABLE_FL) {}
};

struct AppendOnlyDirectory : MarkedFile {
  explicit AppendOnlyDirectory(const std::filesystem::path& directory)
      : MarkedFile(directory, FS_APPEND_FL) {}
};

}  // namespace fp::testing
