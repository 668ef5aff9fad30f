#include "e2e/harness/sync_holder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace fp::e2e {

namespace {

// Both ends of a fifo, so that opening it never waits for the program, and the program's end
// never waits for this side.
int openFifo(const std::filesystem::path& path) {
  if (::mkfifo(path.c_str(), 0600) != 0)
    throw std::runtime_error("mkfifo " + path.string() + ": " + std::strerror(errno));
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("open " + path.string() + ": " + std::strerror(errno));
  return fd;
}

}  // namespace

SyncHolder::SyncHolder(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0)
    throw std::runtime_error("stat " + file.string() + ": " + std::strerror(errno));
  file_ = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  reached_ = openFifo(fifos_.path() / "reached");
  go_ = openFifo(fifos_.path() / "go");
}

SyncHolder::~SyncHolder() {
  // With the last writer gone, the program's wait for the word ends.
  ::close(go_);
  ::close(reached_);
}

Options SyncHolder::addTo(Options options) const {
  options.env.emplace_back("LD_PRELOAD", FILEPURGE_SYNC_HOLDER);
  options.env.emplace_back("FP_SYNC_HOLDER_FILE", file_);
  options.env.emplace_back("FP_SYNC_HOLDER_FIFOS", fifos_.str());
  // A sanitized program wants its runtime first among the libraries it loads: the preloaded one
  // comes before it, which the sanitizer would otherwise refuse to start with.
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.env.emplace_back("ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") +
                                               (asan != nullptr && *asan != '\0' ? ":" : "") +
                                               "verify_asan_link_order=0");
  return options;
}

bool SyncHolder::waitReached(std::chrono::milliseconds timeout) {
  pollfd p{reached_, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
  } while (ready < 0 && errno == EINTR);
  char word = 0;
  return ready > 0 && ::read(reached_, &word, 1) == 1;
}

void SyncHolder::release() {
  (void)!::write(go_, "g", 1);
}

}  // namespace fp::e2e
