// Preloaded into the real program (LD_PRELOAD) by a test that needs a wipe to stand still, as it
// would on a slow disk: the first fsync or fdatasync of one file, named by its device and inode
// (which a rename keeps), says on a fifo of the test's that it has been reached and waits on
// another for the test's word, or for the test to close it. Every other call passes at once.
// The test's side is sync_holder.h, which sets the two variables read here:
//   FP_SYNC_HOLDER_FILE  "<device>:<inode>" of the file whose sync is held
//   FP_SYNC_HOLDER_FIFOS the directory of the fifos "reached" and "go"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <string>

namespace {

using SyncCall = int (*)(int);

std::atomic<bool> g_held{false};

// The real call of the next library in the search order (the C library's, or a sanitizer's).
SyncCall next(const char* name) {
  return reinterpret_cast<SyncCall>(::dlsym(RTLD_NEXT, name));
}

// "<device>:<inode>" read whole, or false.
bool parseIdentity(const char* text, std::uintmax_t& device, std::uintmax_t& inode) {
  char* end = nullptr;
  errno = 0;
  device = std::strtoumax(text, &end, 10);
  if (errno != 0 || end == text || *end != ':') return false;
  const char* rest = end + 1;
  inode = std::strtoumax(rest, &end, 10);
  return errno == 0 && end != rest && *end == '\0';
}

bool isTheHeldFile(int fd) {
  const char* wanted = std::getenv("FP_SYNC_HOLDER_FILE");
  std::uintmax_t device = 0;
  std::uintmax_t inode = 0;
  if (wanted == nullptr || !parseIdentity(wanted, device, inode)) return false;
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_dev == device && st.st_ino == inode;
}

void holdIfWanted(int fd) {
  if (g_held.load() || !isTheHeldFile(fd) || g_held.exchange(true)) return;
  const char* fifos = std::getenv("FP_SYNC_HOLDER_FIFOS");
  if (fifos == nullptr) return;
  const std::string dir = fifos;
  const int reached = ::open((dir + "/reached").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  const int go = ::open((dir + "/go").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (reached >= 0 && go >= 0 && ::write(reached, "r", 1) == 1) {
    // Blocking from here on: the word, or the end of the test's side.
    ::fcntl(go, F_SETFL, ::fcntl(go, F_GETFL) & ~O_NONBLOCK);
    char word = 0;
    while (::read(go, &word, 1) < 0 && errno == EINTR) {
    }
  }
  if (reached >= 0) ::close(reached);
  if (go >= 0) ::close(go);
}

}  // namespace

extern "C" int fsync(int fd) {
  static const SyncCall real = next("fsync");
  holdIfWanted(fd);
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const SyncCall real = next("fdatasync");
  holdIfWanted(fd);
  return real(fd);
}
