/*
 * Checks the host door against a real temporary directory: what it lists, opens, creates, renames,
 * writes and deletes, and which Refusal stands for each failure of the host. The fixture opens
 * that directory once, and its tests pass the descriptor with a bare name, then look at the result
 * by other means, such as the file's content, its size or fstat. What one process cannot show by
 * itself, such as a foreign lock, a swapped name, a lesser user or a limit on file size, comes
 * from a second process. Tests that need root, a tool or a mount skip themselves where it is
 * lacking.
 */
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <future>
#include <limits>
#include <map>
#include <vector>

#include "platform/host/posix_host_io.h"
#include "support/faulty_host_io.h"
#include "support/loop_devices.h"
#include "support/needs_root.h"
#include "support/other_process.h"
#include "support/private_mounts.h"
#include "support/temp_dir.h"

namespace fp::disk {
namespace {

using testing::LockHolder;
using testing::LockKind;
using testing::TempDir;

// Members are built in the order they are declared, and dir_ is opened through io_ at the path of
// tmp_, so it has to stay last. They go in reverse order, so dir_ also ends while the door and the
// directory are still there.
class HostIoTest : public ::testing::Test {
 protected:
  HostIoTest() : dir_(io_, io_.openDirectory(kNoFd, tmp_.str().c_str()).value) {}

  PosixHostIo io_;
  TempDir tmp_;
  DirectoryFd dir_;
};

// Several errno values share one refusal, so the table pins the grouping: a full disk and a spent
// quota are both diskFull. EAGAIN is what a lock request that does not wait answers when another
// holds the lock, hence sharing. EINVAL stands for the values without a refusal of their own,
// which become other.
TEST(RefusalFromErrno, HostReasonsBecomeTheRefusalsTheConditionsExpect) {
  const struct {
    int error;
    Refusal refusal;
  } cases[] = {
      {ENOENT, Refusal::notFound},
      {ENOTDIR, Refusal::pathNotFound},
      {EMFILE, Refusal::noHandles},
      {ENFILE, Refusal::noHandles},
      {EACCES, Refusal::access},
      {EPERM, Refusal::access},
      {EROFS, Refusal::writeProtected},
      {ENOMEDIUM, Refusal::notReady},
      {ENXIO, Refusal::notReady},
      {ENODEV, Refusal::notReady},
      {ENOTCONN, Refusal::notReady},
      {ESTALE, Refusal::notReady},
      {EMEDIUMTYPE, Refusal::unknownMedium},
      {EIO, Refusal::deviceError},
      {ENOSPC, Refusal::diskFull},
      {EDQUOT, Refusal::diskFull},
      {EXDEV, Refusal::crossDevice},
      {EEXIST, Refusal::exists},
      {EAGAIN, Refusal::sharing},
      {EINVAL, Refusal::other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusalFromErrno(c.error), c.refusal) << std::strerror(c.error);
  }
}

// The kind is that of the entry itself: the link is listed as other although it leads to a regular
// file, and so is the FIFO.
TEST_F(HostIoTest, ListsEntriesWithTheirKindsAndWithoutDotEntries) {
  tmp_.write("a.txt", "x");
  tmp_.mkdir("sub");
  ASSERT_EQ(::symlink("a.txt", (tmp_.path() / "link").c_str()), 0);
  ::mkfifo((tmp_.path() / "pipe").c_str(), 0600);
  HostListing listing;
  ASSERT_EQ(io_.readDirectory(dir_.get(), listing), Refusal::none);
  // A directory is read in no fixed order, so the entries go into a map sorted by name. Comparing
  // the whole map also fails on any name too many, "." and ".." among them.
  std::map<std::string, EntryKind> seen;
  for (const auto& entry : listing.entries) seen[std::string(listing.name(entry))] = entry.kind;
  EXPECT_EQ(seen, (std::map<std::string, EntryKind>{{"a.txt", EntryKind::file},
                                                    {"sub", EntryKind::directory},
                                                    {"link", EntryKind::other},
                                                    {"pipe", EntryKind::other}}));
}

// Links are refused wherever they lead, within the directory or out of it, and for reading as well
// as writing. The refusal is the same for a FIFO and a directory, so the answer does not depend on
// what the entry would have given.
TEST_F(HostIoTest, OnlyRegularFilesAreEverOpened) {
  tmp_.write("target.txt", "secret");
  tmp_.mkdir("sub");
  ASSERT_EQ(::symlink("target.txt", (tmp_.path() / "link").c_str()), 0);
  ASSERT_EQ(::symlink("/etc/passwd", (tmp_.path() / "outside").c_str()), 0);
  ASSERT_EQ(::mkfifo((tmp_.path() / "pipe").c_str(), 0600), 0);
  for (const char* name : {"link", "outside", "pipe", "sub"}) {
    for (Access access : {Access::read, Access::write, Access::readWrite}) {
      auto answer = io_.openFile(dir_.get(), name, access);
      EXPECT_EQ(answer.refusal, Refusal::access) << name;
      // Reached only when the expectation above has failed; the descriptor is still given back.
      if (answer.ok()) {
        EXPECT_EQ(io_.close(answer.value), Refusal::none);
      }
    }
  }
  // Deleting follows the same rule as opening: the link is neither followed nor removed.
  EXPECT_EQ(io_.removeFile(dir_.get(), "link"), Refusal::access);
  EXPECT_TRUE(std::filesystem::is_symlink(tmp_.path() / "link"));
}

// Another program that swaps the name between a regular file and a directory as fast as it can:
// whatever the name was when it was looked at, what is opened is checked again, so a directory
// never comes back as an open file. A bounded number of tries; the swapping stops with them.
TEST_F(HostIoTest, ANameSwappedForADirectoryBetweenTheLookAndTheOpenIsRefused) {
  tmp_.write("name", "a regular file");
  tmp_.mkdir("other");
  const pid_t swapper = ::fork();
  if (swapper == 0) {
    const int dir = ::open(tmp_.str().c_str(), O_RDONLY | O_DIRECTORY);
    // RENAME_EXCHANGE swaps the two names in one step, so "name" exists at every moment and each
    // look finds either the file or the directory. The loop has no end of its own; the parent's
    // SIGKILL stops it.
    for (;;) ::renameat2(dir, "name", dir, "other", RENAME_EXCHANGE);
  }
  int opened = 0;
  int directories = 0;
  for (int i = 0; i < 20000; ++i) {
    for (Access access : {Access::read, Access::readWrite}) {
      auto answer = io_.openFile(dir_.get(), "name", access);
      // A refusal is a proper answer here, whenever the directory was met; only what was opened is
      // examined.
      if (!answer.ok()) continue;
      ++opened;
      struct stat st {};
      // Asked of the descriptor and not of the name, which may have been swapped again since the
      // open.
      if (::fstat(answer.value, &st) == 0 && S_ISDIR(st.st_mode)) ++directories;
      EXPECT_EQ(io_.close(answer.value), Refusal::none);
    }
  }
  ::kill(swapper, SIGKILL);
  ::waitpid(swapper, nullptr, 0);
  EXPECT_EQ(directories, 0) << "of " << opened << " opened";
}

TEST_F(HostIoTest, OpeningAFifoNeverBlocks) {
  ASSERT_EQ(::mkfifo((tmp_.path() / "pipe").c_str(), 0600), 0);
  // Opening a FIFO for reading normally waits for a writer, and none comes here. The open runs on
  // a thread of its own so that wait_for can tell an answer from a block.
  auto opened = std::async(std::launch::async, [&] {
    PosixHostIo io;
    return io.openFile(dir_.get(), "pipe", Access::read).refusal;
  });
  ASSERT_EQ(opened.wait_for(std::chrono::seconds(5)), std::future_status::ready)
      << "opening a FIFO blocked";
  EXPECT_EQ(opened.get(), Refusal::access);
}

// Root passes the permission check on the node, so the refusal can only come from the kind of the
// entry.
TEST_F(HostIoTest, DeviceNodesAreNeverOpened) {
  FP_NEEDS_ROOT("making a device node");
  if (::mknod((tmp_.path() / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
    // Root without CAP_MKNOD, as in a container or a user namespace.
    ASSERT_EQ(errno, EPERM) << std::strerror(errno);
    GTEST_SKIP() << "device nodes cannot be made here";
  }
  for (Access access : {Access::read, Access::readWrite}) {
    EXPECT_EQ(io_.openFile(dir_.get(), "null", access).refusal, Refusal::access);
  }
  EXPECT_EQ(io_.removeFile(dir_.get(), "null"), Refusal::access);
}

// The rows differ by access: a shared or read lock lets a reader in but refuses whoever opens for
// writing, while an exclusive flock or an OFD write lock refuses the reader too. POSIX locks do
// not conflict within one process, so the holder has to be another one.
TEST_F(HostIoTest, ALockOfAnotherProgramIsASharingRefusal) {
  const auto file = tmp_.write("locked.txt", "data");
  const struct {
    LockKind kind;
    Access access;
    Refusal expected;
  } cases[] = {
      {LockKind::flockExclusive, Access::read, Refusal::sharing},
      {LockKind::flockExclusive, Access::readWrite, Refusal::sharing},
      {LockKind::flockShared, Access::read, Refusal::none},
      {LockKind::flockShared, Access::readWrite, Refusal::sharing},
      {LockKind::posixWrite, Access::readWrite, Refusal::sharing},
      {LockKind::posixWrite, Access::write, Refusal::sharing},
      {LockKind::ofdWrite, Access::read, Refusal::sharing},
      // A file about to be destroyed, opened for writing, is refused for a lock of any kind.
      {LockKind::posixRead, Access::read, Refusal::none},
      {LockKind::posixRead, Access::readWrite, Refusal::sharing},
      {LockKind::ofdRead, Access::readWrite, Refusal::sharing},
      {LockKind::ofdWrite, Access::readWrite, Refusal::sharing},
  };
  for (const auto& c : cases) {
    // The holder lives for one turn of the loop, so each row meets its own lock only. Without the
    // check that it is locked, the rows expecting no refusal would pass with no lock at all.
    LockHolder holder(file.string(), c.kind);
    ASSERT_TRUE(holder.locked());
    auto answer = io_.openFile(dir_.get(), "locked.txt", c.access);
    EXPECT_EQ(answer.refusal, c.expected)
        << static_cast<int>(c.kind) << "/" << static_cast<int>(c.access);
    if (answer.ok()) {
      EXPECT_EQ(io_.close(answer.value), Refusal::none);
    }
  }
  // The same open that was refused above succeeds once the last holder is gone, which ties the
  // refusals to the locks and not to the file.
  auto free = io_.openFile(dir_.get(), "locked.txt", Access::readWrite);
  ASSERT_TRUE(free.ok()) << "the lock outlived its holder";
  EXPECT_EQ(io_.close(free.value), Refusal::none);
}

// A plain rename would replace to.txt without a word. The refused call must also leave from.txt in
// place, since the last rename moves it with its content.
TEST_F(HostIoTest, RenameNeverReplaces) {
  tmp_.write("from.txt", "from");
  tmp_.write("to.txt", "to");
  EXPECT_EQ(io_.rename(dir_.get(), "from.txt", dir_.get(), "to.txt"), Refusal::exists);
  EXPECT_EQ(testing::readAll(tmp_.path() / "to.txt"), "to");
  EXPECT_EQ(io_.rename(dir_.get(), "missing", dir_.get(), "new"), Refusal::notFound);
  EXPECT_EQ(io_.rename(dir_.get(), "from.txt", dir_.get(), "new.txt"), Refusal::none);
  EXPECT_EQ(testing::readAll(tmp_.path() / "new.txt"), "from");
}

// A file its owner made read-only is never deleted, though its directory would let the unlink
// through. As an ordinary user: root writes whatever the permission bits say.
TEST_F(HostIoTest, AReadOnlyFileIsNeverDeleted) {
  FP_NEEDS_ROOT("becoming another user");
  const uid_t nobody = 65534;
  const auto file = tmp_.write("ro.txt", "kept");
  // The directory is given to the same user, so that its permissions allow the unlink; otherwise
  // the refusal could come from the directory and prove nothing about the file.
  ASSERT_EQ(::chown(tmp_.str().c_str(), nobody, nobody), 0);
  ASSERT_EQ(::chown(file.c_str(), nobody, nobody), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  // The rights are given up in a child, because the change cannot be undone and the parent still
  // has to read the file as root.
  const pid_t child = ::fork();
  if (child == 0) {
    // Groups go first and the user last: once the user is no longer root, the process may not
    // change its groups. The exit status tells the outcomes apart: 0 for the refusal expected, 1
    // for any other answer, 2 when the rights could not be dropped.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
        ::setresuid(nobody, nobody, nobody) != 0)
      ::_exit(2);
    ::_exit(io_.removeFile(dir_.get(), "ro.txt") == Refusal::access ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // On failure the raw wait status is printed, which holds the exit code in its second byte: 256
  // means exit code 1, and 512 means 2.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(testing::readAll(file), "kept");
}

TEST_F(HostIoTest, CreationIsExclusiveAndGivesAnEmptyFile) {
  EXPECT_EQ(io_.createFile(dir_.get(), "new.txt"), Refusal::none);
  EXPECT_EQ(std::filesystem::file_size(tmp_.path() / "new.txt"), 0u);
  EXPECT_EQ(io_.createFile(dir_.get(), "new.txt"), Refusal::exists);
  // A link whose target does not exist still takes the name. Creation that followed it would make
  // the file at the far end, which the last check rules out.
  ASSERT_EQ(::symlink("/nonexistent-target", (tmp_.path() / "dangling").c_str()), 0);
  EXPECT_EQ(io_.createFile(dir_.get(), "dangling"), Refusal::exists);
  EXPECT_FALSE(std::filesystem::exists("/nonexistent-target"));
}

TEST_F(HostIoTest, BatchWritesInOrderAndStopsAtTheFirstRefusal) {
  tmp_.write("f.bin", std::string(10, 'x'));
  auto rw = io_.openFile(dir_.get(), "f.bin", Access::readWrite);
  ASSERT_TRUE(rw.ok());
  const WriteRequest plan[] = {{0, 3, "abc"}, {5, 2, "de"}, {12, 1, "z"}};
  WriteResult results[3];
  // The count answered is that of the requests reached, a refused one included: 3 here, where all
  // are made, and 1 below, where the first is refused.
  EXPECT_EQ(io_.writeBatch(rw.value, plan, results), 3u);
  for (const auto& r : results) EXPECT_EQ(r.refusal, Refusal::none);
  EXPECT_EQ(results[1].written, 2u);
  EXPECT_EQ(io_.sync(rw.value), Refusal::none);
  EXPECT_EQ(io_.close(rw.value), Refusal::none);
  // The third write starts at 12, behind the old end at 10, so bytes 10 and 11 read as zeros. The
  // length 13 is given because the string would otherwise end at the first of them.
  EXPECT_EQ(testing::readAll(tmp_.path() / "f.bin"), std::string("abcxxdexxx\0\0z", 13));

  auto ro = io_.openFile(dir_.get(), "f.bin", Access::read);
  ASSERT_TRUE(ro.ok());
  WriteResult refused[3];
  EXPECT_EQ(io_.writeBatch(ro.value, plan, refused), 1u);
  EXPECT_EQ(refused[0].refusal, Refusal::access);
  EXPECT_EQ(io_.close(ro.value), Refusal::none);
}

// Linux refuses to open a program for writing while it runs, and that must reach the caller as a
// sharing conflict. The program has to start from the temporary directory, which a mount without
// the right to execute prevents.
TEST_F(HostIoTest, ARunningProgramIsASharingRefusalForAFileToBeDestroyed) {
  testing::RunningProgram program(tmp_.path() / "sleeper");
  if (!program.running()) GTEST_SKIP() << "no program can run from the temporary directory";
  EXPECT_EQ(io_.openFile(dir_.get(), "sleeper", Access::readWrite).refusal, Refusal::sharing);
  auto reading = io_.openFile(dir_.get(), "sleeper", Access::read);
  EXPECT_TRUE(reading.ok()) << "reading a running program is no conflict";
  if (reading.ok()) {
    EXPECT_EQ(io_.close(reading.value), Refusal::none);
  }
}

TEST_F(HostIoTest, WritesReachOffsetsBeyondTwoGibibytes) {
  tmp_.write("sparse.bin");
  auto rw = io_.openFile(dir_.get(), "sparse.bin", Access::readWrite);
  ASSERT_TRUE(rw.ok());
  // The offset is 4294967301; cut to 32 bits it would be 5 and the length 6 in place of offset +
  // 1. The file is sparse, so it takes hardly any space.
  const std::int64_t offset = (std::int64_t{1} << 32) + 5;
  const WriteRequest far[] = {{offset, 1, "q"}};
  WriteResult result[1];
  EXPECT_EQ(io_.writeBatch(rw.value, far, result), 1u);
  EXPECT_EQ(result[0].written, 1u);
  EXPECT_EQ(io_.length(rw.value).value, offset + 1);
  // One byte at the largest offset would end past what the type can hold. The request is refused
  // for its position, yet it still counts as reached.
  const WriteRequest beyond[] = {{std::numeric_limits<std::int64_t>::max(), 1, "q"}};
  EXPECT_EQ(io_.writeBatch(rw.value, beyond, result), 1u);
  EXPECT_EQ(result[0].refusal, Refusal::badPosition);
  EXPECT_EQ(io_.close(rw.value), Refusal::none);
}

// In a child process whose files may grow to `limit` bytes only: the host then stores part of
// a vectored write and answers with a short count, as on a disk that fills up.
std::vector<WriteResult> batchUnderSizeLimit(const std::string& file,
                                             const std::vector<WriteRequest>& plan,
                                             std::size_t limit, std::size_t& carried) {
  // The pipe brings the count and then the results back as raw bytes, which both sides understand
  // because the child is a fork of this very program. Without a pipe the answer is an empty vector
  // and `carried` is left as it was.
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The limit binds the whole process, hence the child. With SIGXFSZ ignored, a write at the
    // limit fails or comes back short instead of killing it.
    const rlimit rl{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    PosixHostIo io;
    const int fd = ::open(file.c_str(), O_RDWR);
    std::vector<WriteResult> results(plan.size());
    const std::size_t n = io.writeBatch(fd, plan, results);
    (void)!::write(out[1], &n, sizeof n);
    (void)!::write(out[1], results.data(), sizeof(WriteResult) * plan.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::vector<WriteResult> results(plan.size());
  // Stays 0 if the child ends before it has sent its count.
  carried = 0;
  (void)!::read(out[0], &carried, sizeof carried);
  // One read of a pipe may bring less than was asked, so it is repeated until all results are in.
  // The parent closed its writing end above; otherwise a child that ended early would leave this
  // read waiting for good instead of answering 0.
  for (std::size_t got = 0; got < sizeof(WriteResult) * plan.size();) {
    const ssize_t n = ::read(out[0], reinterpret_cast<char*>(results.data()) + got,
                             sizeof(WriteResult) * plan.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(out[0]);
  ::waitpid(child, nullptr, 0);
  return results;
}

// Ten blocks of 1000 bytes meet a limit of 4500: blocks 0 to 3 are stored whole, block 4 gets 500
// bytes, and blocks 5 to 9 are not tried, so 5 are carried. The short block has no refusal; its
// count alone tells that it was cut.
TEST_F(HostIoTest, AShortCountInAVectoredWriteIsTheShortWriteOfTheBlockWhereItStopped) {
  const auto file = tmp_.write("f.bin");
  const std::string block(1000, ' ');
  std::vector<WriteRequest> plan;
  for (std::int64_t k = 0; k < 10; ++k) plan.push_back({1000 * k, 1000, block.data()});
  std::size_t carried = 0;
  const auto results = batchUnderSizeLimit(file.string(), plan, 4500, carried);
  ASSERT_EQ(carried, 5u) << "the writes behind the short one were made";
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(results[i].written, 1000u) << i;
  EXPECT_EQ(results[4].refusal, Refusal::none);
  EXPECT_EQ(results[4].written, 500u);
  EXPECT_EQ(std::filesystem::file_size(file), 4500u);
}

TEST_F(HostIoTest, ABatchGoesAsRunsOfConsecutiveWritesAndKeepsEachResult) {
  tmp_.write("f.bin", std::string(3000, 'x'));
  auto rw = io_.openFile(dir_.get(), "f.bin", Access::readWrite);
  ASSERT_TRUE(rw.ok());
  // More consecutive writes than one vectored write takes, a gap, and a write of nothing.
  std::vector<WriteRequest> plan;
  // Linux takes at most 1024 pieces in one vectored write, so 2100 adjoining bytes need at least
  // three, and each result must still land at its own index.
  for (std::int64_t i = 0; i < 2100; ++i) plan.push_back({i, 1, "a"});
  // The empty write starts where the next one does, and it must answer 0 bytes without shifting
  // the result behind it. Bytes 2100 to 2499 lie in the gap and keep their 400 old characters;
  // behind the "bc", 498 more remain.
  plan.push_back({2500, 0, ""});
  plan.push_back({2500, 2, "bc"});
  std::vector<WriteResult> results(plan.size());
  EXPECT_EQ(io_.writeBatch(rw.value, plan, results), plan.size());
  for (std::size_t i = 0; i < plan.size(); ++i) {
    EXPECT_EQ(results[i].written, plan[i].length) << i;
  }
  EXPECT_EQ(io_.close(rw.value), Refusal::none);
  EXPECT_EQ(testing::readAll(tmp_.path() / "f.bin"),
            std::string(2100, 'a') + std::string(400, 'x') + "bc" + std::string(498, 'x'));
}

TEST_F(HostIoTest, FaultWrapperInjectsIntoTheRealBatchedPath) {
  tmp_.write("f.bin", "0123456789");
  FaultyHostIo faulty(io_);
  auto fd = faulty.openFile(dir_.get(), "f.bin", Access::readWrite);
  ASSERT_TRUE(fd.ok());
  const WriteRequest plan[] = {{0, 1, "a"}, {1, 1, "b"}, {2, 2, "cd"}, {4, 1, "e"}};
  WriteResult results[4];
  // The number counts the writes from here on, request by request within a batch: "a" is stored
  // and "b" refused, so two of the four requests are reached.
  faulty.failCall(HostOperation::write, 2, Refusal::notReady);
  EXPECT_EQ(faulty.writeBatch(fd.value, plan, results), 2u);
  EXPECT_EQ(results[0].written, 1u);
  EXPECT_EQ(results[1].refusal, Refusal::notReady);
  // Counted anew from this call: "a" and "b" go through, and "cd" stores only its "c". A short
  // write ends the batch just as a refusal does, so "e" is not written.
  faulty.shortWrite(3, 1);
  EXPECT_EQ(faulty.writeBatch(fd.value, plan, results), 3u);
  EXPECT_EQ(results[2].refusal, Refusal::none);
  EXPECT_EQ(results[2].written, 1u) << "the short write answers its count";
  faulty.failCall(HostOperation::close, 1, Refusal::deviceError);
  EXPECT_EQ(faulty.close(fd.value), Refusal::deviceError);
  EXPECT_EQ(::fcntl(fd.value, F_GETFD), -1) << "a failed close must still close";
  // The record holds what was stored: the refused write is missing, and the short one stands with
  // 1 byte, not the 2 asked for. The count of calls below includes the refused one, 2 in the first
  // batch and 3 in the second.
  EXPECT_EQ(faulty.writes(), (std::vector<RecordedWrite>{{0, 1}, {0, 1}, {1, 1}, {2, 1}}));
  EXPECT_EQ(faulty.calls(HostOperation::write), 5);
  EXPECT_EQ(testing::readAll(tmp_.path() / "f.bin"), "abc3456789");
}

// ext4 keeps birth times to the year 2446, past what 64-bit nanoseconds hold (2262): such a
// file is still born after every file of today, by the look at its name and by its descriptor.
TEST(HostIdentity, ABirthTimeBeyondTheNanosecondsRangeIsStillLaterThanToday) {
  FP_NEEDS_ROOT("loop images");
  if (!fp::testing::haveCommand("debugfs")) GTEST_SKIP() << "no debugfs";
  TempDir tmp;
  const std::string image = tmp.str() + "/ext4.img";
  // debugfs edits the image while it is not mounted. The year 2400 it sets lies between the two
  // limits: ext4 can store it, but nanoseconds in 64 bits cannot.
  if (!fp::testing::makeImage(image, "16M", "mkfs.ext4 -q -F") ||
      !fp::testing::runQuietly("debugfs -w -R 'write /dev/null far' " + image) ||
      !fp::testing::runQuietly("debugfs -w -R 'sif far crtime 24000101000000' " + image))
    GTEST_SKIP() << "cannot make the ext4 image";
  const std::string result = fp::testing::inPrivateMounts([&]() -> std::string {
    const std::string point = tmp.mkdir("mounted").string();
    if (!fp::testing::mountImage(image, point)) return "skip: the kernel refuses a loop mount";
    PosixHostIo io;
    std::string out;
    {
      const DirectoryFd dir(io, io.openDirectory(kNoFd, point.c_str()).value);
      const auto today = io.identify(dir.get());  // the directory was made just now
      // The identity is asked for twice, by name and by open descriptor, since a file must not
      // change its age with the way it is looked at.
      const auto looked = io.lookup(dir.get(), "far");
      const auto opened = io.openFile(dir.get(), "far", Access::read);
      const auto identified = io.identify(opened.value);
      if (!today.ok() || !looked.ok() || !identified.ok()) {
        out = "the file cannot be looked at";
      } else if (looked.value.identity.bornNanoseconds <= today.value.bornNanoseconds ||
                 identified.value.bornNanoseconds <= today.value.bornNanoseconds) {
        // The birth time is optional, and an empty one compares below any value, so a file without
        // a birth time ends up here too and is printed as 0.
        out = "born before today: " +
              std::to_string(looked.value.identity.bornNanoseconds.value_or(0));
      }
      // Given back before the umount, which would find the file system busy with the file still
      // open.
      if (opened.ok()) (void)io.close(opened.value);
    }
    ::umount(point.c_str());
    return out;
  });
  if (result.starts_with("skip:")) GTEST_SKIP() << result;
  EXPECT_EQ(result, "");
}

}  // namespace
}  // namespace fp::disk
