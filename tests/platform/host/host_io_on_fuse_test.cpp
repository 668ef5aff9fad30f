// The host door on a file system of user space (the tests' own FUSE one), which does what
// local disks never do: every call may come back interrupted (EINTR) and is made again, close
// included, whose interruption is no failure; renames with flags are refused, as on NFS, and
// the rename that never replaces is made by a link, so a name made meanwhile is never replaced.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/posix_host_io.h"
#include "support/needs_root.h"
#include "support/private_mounts.h"
#include "support/temp_dir.h"
#include "support/test_fuse_fs.h"

namespace fp::disk {
namespace {

using testing::readAll;
using testing::TempDir;

// `check` run on the tests' FUSE file system mounted with `options`, in a mount namespace of
// its own; skipped where none can be mounted.
void onFuse(const std::vector<std::string>& options,
            const std::function<std::string(const fp::testing::TestFuseFs&)>& check) {
  TempDir tmp;
  const std::string result = fp::testing::inPrivateMounts([&]() -> std::string {
    const fp::testing::TestFuseFs fs(tmp.str() + "/fuse", options);
    if (!fs.why().empty()) return fs.why();
    return check(fs);
  });
  if (result.starts_with("skip:")) GTEST_SKIP() << result;
  EXPECT_EQ(result, "");
}

bool put(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  out.close();
  return static_cast<bool>(out);
}

std::string refusedAs(const char* what, Refusal refusal) {
  return refusal == Refusal::none ? ""
                                  : std::string(what) + ": " + std::string(refusalName(refusal));
}

TEST(HostIoOnFuse, EveryCallThatASignalInterruptedIsMadeAgainAndACloseIsNotFailed) {
  FP_NEEDS_ROOT("mounting the tests' FUSE file system");
  onFuse({}, [](const fp::testing::TestFuseFs& fs) -> std::string {
    const std::string file = fs.point() + "/file";
    if (!put(file, "0123456789")) return "cannot write " + file;
    PosixHostIo io;
    Fd dir = kNoFd;
    Fd fd = kNoFd;
    const WriteRequest spaces[] = {{0, 10, "          "}};
    WriteResult written[1];
    HostListing listing;
    // In order: each call meets the first request of every kind it makes answered EINTR.
    const std::vector<std::pair<const char*, std::function<Refusal()>>> calls = {
        {"openDirectory",
         [&] {
           auto opened = io.openDirectory(kNoFd, fs.point().c_str());
           dir = opened.value;
           return opened.refusal;
         }},
        {"readDirectory", [&] { return io.readDirectory(dir, listing); }},
        {"lookup", [&] { return io.lookup(dir, "file").refusal; }},
        {"fileFacts", [&] { return io.fileFacts(dir, "file").refusal; }},
        {"writable", [&] { return io.writable(dir, "file").refusal; }},
        {"openFile",
         [&] {
           auto opened = io.openFile(dir, "file", Access::readWrite);
           fd = opened.value;
           return opened.refusal;
         }},
        {"identify", [&] { return io.identify(fd).refusal; }},
        {"length", [&] { return io.length(fd).refusal; }},
        {"linkCount", [&] { return io.linkCount(fd).refusal; }},
        {"dataRanges", [&] { return io.dataRanges(fd, 10).refusal; }},
        {"writeBatch",
         [&] {
           (void)io.writeBatch(fd, spaces, written);
           return written[0].written == 10 ? written[0].refusal : Refusal::other;
         }},
        {"sync", [&] { return io.sync(fd); }},
        {"readBack", [&] { return io.readBack(fd, 10).refusal; }},
        {"close", [&] { return io.close(fd); }},
        {"createFile", [&] { return io.createFile(dir, "new"); }},
        {"rename", [&] { return io.rename(dir, "new", dir, "renamed"); }},
        {"removeFile", [&] { return io.removeFile(dir, "renamed"); }},
        {"syncDirectory", [&] { return io.syncDirectory(dir); }},
    };
    std::string out;
    for (const auto& [name, call] : calls) {
      if (!fs.arm("interrupt-once")) {
        out += "cannot arm the interruptions\n";
        break;
      }
      if (const std::string refused = refusedAs(name, call()); !refused.empty()) {
        out += refused + "\n";
      }
    }
    if (!fs.arm("calm") || readAll(file) != "          ")
      out += "the write did not reach the file\n";
    if (dir != kNoFd) (void)io.close(dir);
    return out;
  });
}

TEST(HostIoOnFuse, WhereRenameCannotRefuseToReplaceANameMadeMeanwhileIsNeverReplaced) {
  FP_NEEDS_ROOT("mounting the tests' FUSE file system");
  const struct {
    const char* name;
    const char* taken;    // a name already there, or nullptr
    const char* appears;  // --appears: made when looked at the Nth time, or nullptr
    bool oldNameKept;     // the old name cannot go once the new one is made
    Refusal expected;
  } cases[] = {
      {"onto a free name", nullptr, nullptr, false, Refusal::none},
      {"onto a name taken", "SCRIVOLD.BFR", nullptr, false, Refusal::exists},
      {"onto a name made at the rename's own look", nullptr, "SCRIVOLD.BFR:1", false,
       Refusal::exists},
      {"onto a name made between the look and the rename", nullptr, "SCRIVOLD.BFR:2", false,
       Refusal::exists},
      {"with the old name kept by the server", nullptr, nullptr, true, Refusal::access},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> options = {"--refuse-rename-flags"};
    if (c.appears != nullptr) options.insert(options.end(), {"--appears", c.appears});
    if (c.oldNameKept) options.insert(options.end(), {"--keeps", "A.TXT"});
    onFuse(options, [&](const fp::testing::TestFuseFs& fs) -> std::string {
      const std::string from = fs.point() + "/A.TXT";
      const std::string to = fs.point() + "/SCRIVOLD.BFR";
      if (!put(from, "target") || (c.taken != nullptr && !put(to, "taken")))
        return "cannot write the files";
      PosixHostIo io;
      const DirectoryFd dir(io, io.openDirectory(kNoFd, fs.point().c_str()).value);
      const Refusal renamed = io.rename(dir.get(), "A.TXT", dir.get(), "SCRIVOLD.BFR");
      std::string out;
      if (renamed != c.expected) out += "answered " + std::string(refusalName(renamed)) + "\n";
      const std::string there = readAll(to);
      if (c.expected == Refusal::none) {
        if (there != "target" || ::access(from.c_str(), F_OK) == 0) out += "not renamed\n";
        if (io.lookup(dir.get(), "SCRIVOLD.BFR").value.links != 1) out += "a second name left\n";
      } else if (c.oldNameKept) {
        // Not renamed: the file keeps its one name, and the new one goes again.
        if (::access(to.c_str(), F_OK) == 0) out += "the new name was left\n";
        if (readAll(from) != "target") out += "the file lost its old name\n";
      } else {
        const char* before = c.taken != nullptr ? "taken" : "made meanwhile";
        if (there != before) out += "the name's file was replaced: it holds " + there + "\n";
        if (readAll(from) != "target") out += "the file renamed lost its old name\n";
      }
      return out;
    });
  }
}

}  // namespace
}  // namespace fp::disk
