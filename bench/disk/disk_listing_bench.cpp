// Lists a directory of 100,000 files the way the file list does (enumeration, entry kinds, short
// names and aliases, pattern, sort) and times it beside `LC_ALL=C ls` (which reads and sorts by
// bytes, as the list does) and `ls -f` (which only reads) on the same directory, once for each
// shape of names (long_names.h). Prints time per entry, the ratios and the memory that the
// listing keeps per entry (its alias table and the names it answers). In the quick mode
// (FILEPURGE_BENCH_QUICK=1): 10,000 files, one round.

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_mode.h"
#include "long_names.h"
#include "platform/codepage/upper_case.h"
#include "platform/dos/dos_disk.h"
#include "platform/drives/drive_table.h"
#include "platform/host/posix_host_io.h"
#include "support/fixed_drive_source.h"

namespace {

using Clock = std::chrono::steady_clock;

const int kEntries = fp::bench::sized(100'000, 10'000);
const int kRounds = fp::bench::sized(7, 1);

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

template <class Run>
double bestOf(Run&& run) {
  double best = 1e30;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = Clock::now();
    run();
    best = std::min(best, seconds(Clock::now() - start));
  }
  return best;
}

// The figures of one directory of names of one shape.
bool benchShape(const fp::bench::NameShape& shape) {
  char pattern[] = "/tmp/fp-listing-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return false;
  const std::filesystem::path base = pattern;
  const std::filesystem::path dir = base / "C";
  std::filesystem::create_directory(dir);
  std::size_t nameBytes = 0;
  for (int n = 0; n < kEntries; ++n) {
    const std::string name = shape.nameOf(n);
    nameBytes += name.size();
    const int fd = ::open((dir / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
  }

  fp::disk::PosixHostIo io;
  fp::disk::FixedDriveSource source({{dir.string(), fp::disk::DriveKind::fixed, ""}}, dir.string());
  const fp::disk::NamePattern all("*.*");
  std::size_t listed = 0;

  // The first listing of a directory gives every name its short name.
  const double first = bestOf([&] {
    fp::disk::DriveTable drives(source, io);
    fp::disk::DosDisk disk(drives, io);
    auto root = disk.openRoot('C');
    listed = disk.fileNames(root.value, all).value.size();
  });

  // Memory kept: the alias table and the answered names, measured on a fresh run, once a name
  // typed has been looked up (the index by host name is made then).
  const auto before = ::mallinfo2().uordblks;
  auto drives = std::make_unique<fp::disk::DriveTable>(source, io);
  auto disk = std::make_unique<fp::disk::DosDisk>(*drives, io);
  auto root = disk->openRoot('C');
  auto names = disk->fileNames(root.value, all).value;
  (void)disk->find(root.value, {shape.nameOf(0), "", false});
  const auto after = ::mallinfo2().uordblks;

  // Listing again (the file list refreshing) finds every name in the table.
  const double again = bestOf([&] { listed = disk->fileNames(root.value, all).value.size(); });

  // Typed names resolved in the listed directory: a name shown (an alias), the host name byte
  // for byte, the host name in another case, and a name that is not there (which lists the
  // directory once more before it gives up).
  const struct {
    const char* what;
    std::string typed;
    bool fits;
  } lookUps[] = {
      {"alias shown", names[names.size() / 2], true},
      {"host name, exact", shape.nameOf(kEntries / 2), false},
      {"host name, other case", fp::upperCase(shape.nameOf(kEntries / 2)), false},
      {"not there (8.3)", "SCRIVOLD.BFR", true},
  };
  double lookUpSeconds[std::size(lookUps)] = {};
  for (std::size_t i = 0; i < std::size(lookUps); ++i) {
    const fp::disk::NamePart part{lookUps[i].typed, lookUps[i].fits ? lookUps[i].typed : "",
                                  lookUps[i].fits};
    lookUpSeconds[i] = bestOf([&] { (void)disk->find(root.value, part); });
  }

  // ls on the bench's own directory, through the shell for its redirection.
  const std::string quoted = "'" + dir.string() + "'";
  const auto shell = [](const std::string& command) {
    (void)!std::system(command.c_str());  // NOLINT(cert-env33-c)
  };
  const double ls = bestOf([&] { shell("LC_ALL=C ls " + quoted + " > /dev/null"); });
  const double lsF = bestOf([&] { shell("ls -f " + quoted + " > /dev/null"); });

  auto perEntry = [](double s) { return s * 1e6 / kEntries; };
  std::printf("%s, e.g. \"%s\"\n", shape.what, shape.nameOf(1).c_str());
  std::printf("entries: %d listed, %zu bytes of host names on average\n", static_cast<int>(listed),
              nameBytes / kEntries);
  std::printf("first listing (short names given):  %.3f us/entry  %.2fx LC_ALL=C ls  %.2fx ls -f\n",
              perEntry(first), first / ls, first / lsF);
  std::printf("listing again:                      %.3f us/entry  %.2fx LC_ALL=C ls  %.2fx ls -f\n",
              perEntry(again), again / ls, again / lsF);
  std::printf("LC_ALL=C ls:                        %.3f us/entry\n", perEntry(ls));
  std::printf("ls -f:                              %.3f us/entry\n", perEntry(lsF));
  std::printf("memory kept:                        %.1f bytes/entry (aim: under 200)\n",
              static_cast<double>(after - before) / kEntries);
  std::printf("aim: within 1.0x of LC_ALL=C ls\n");
  for (std::size_t i = 0; i < std::size(lookUps); ++i)
    std::printf("typed name, %-22s %.3f ms\n", lookUps[i].what, lookUpSeconds[i] * 1e3);

  names.clear();
  root.value.fd = {};
  disk.reset();
  drives.reset();
  std::filesystem::remove_all(base);
  std::printf("\n");
  return true;
}

}  // namespace

int main() {
  for (const auto& shape : fp::bench::kNameShapes)
    if (!benchShape(shape)) return 1;
  return 0;
}
