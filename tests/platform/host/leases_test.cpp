// The write lease on the wipe's one descriptor, as the host keeps it: refused while another
// program has the file open, held while none has, held still while a program's open of the
// file waits on it, and lost once the host has taken it back to let that program in.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/host/posix_host_io.h"
#include "support/needs_root.h"
#include "support/other_process.h"
#include "support/temp_dir.h"

namespace fp::disk {
namespace {

using testing::LateOpener;
using testing::LockHolder;
using testing::LockKind;

// A descriptor of the file for reading and writing, closed at the end.
struct Opened {
  explicit Opened(const std::filesystem::path& file)
      : fd(::open(file.c_str(), O_RDWR | O_CLOEXEC)) {}
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  ~Opened() {
    if (fd >= 0) ::close(fd);
  }
  int fd;
};

TEST(PosixLeases, HeldOnlyWhileNoOtherProgramHasTheFileAndStillWhileAnOpenWaitsOnIt) {
  PosixHostIo io;
  testing::TempDir tmp;
  const auto file = tmp.write("a.txt", "the content");
  {
    const LockHolder reader(file.string(), LockKind::openForReading);
    ASSERT_TRUE(reader.locked());
    const Opened ours(file);
    EXPECT_EQ(io.takeLease(ours.fd).refusal, Refusal::sharing);
  }
  const Opened ours(file);
  const auto lease = io.takeLease(ours.fd);
  ASSERT_EQ(lease.refusal, Refusal::none);
  ASSERT_EQ(lease.value, Lease::held);
  LateOpener writer(file, true);
  ASSERT_TRUE(writer.waitsForTheLease());
  // The break asks for no lease at all, and the host answers so at once; the lease is still
  // the program's until the host takes it back.
  const auto whileWaiting = io.leaseNow(ours.fd);
  EXPECT_EQ(whileWaiting.refusal, Refusal::none);
  EXPECT_EQ(whileWaiting.value, Lease::held);
  EXPECT_EQ(io.releaseLease(ours.fd), Refusal::none);
  EXPECT_TRUE(writer.found().opened);
}

// The host's lease-break time, set for as long as this lives and put back after.
class LeaseBreakTime {
 public:
  explicit LeaseBreakTime(int seconds) {
    std::ifstream(kPath) >> was_;
    std::ofstream(kPath) << seconds;
  }
  LeaseBreakTime(const LeaseBreakTime&) = delete;
  LeaseBreakTime& operator=(const LeaseBreakTime&) = delete;
  ~LeaseBreakTime() { std::ofstream(kPath) << was_; }

 private:
  static constexpr const char* kPath = "/proc/sys/fs/lease-break-time";
  std::string was_ = "45";
};

// A holder that keeps its lease past the host's break time loses it: the writer is let in,
// and the lease is told lost, never held (the wipe then fails instead of reporting a removal).
// The break time is the machine's: this test runs alone.
TEST(PosixLeases, ALeaseTheHostTookBackForAWriterIsLost) {
  FP_NEEDS_ROOT("setting the host's lease-break time");
  PosixHostIo io;
  testing::TempDir tmp;
  const auto file = tmp.write("a.txt", "the content");
  const Opened ours(file);
  ASSERT_EQ(io.takeLease(ours.fd).value, Lease::held);
  const LeaseBreakTime quick(1);
  LateOpener writer(file, true);
  EXPECT_TRUE(writer.found().opened);  // once the host took the lease back
  const auto after = io.leaseNow(ours.fd);
  EXPECT_EQ(after.refusal, Refusal::none);
  EXPECT_EQ(after.value, Lease::lost);
}

}  // namespace
}  // namespace fp::disk
