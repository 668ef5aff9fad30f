// PosixHostIo's answer to where a file's data lies. The map of its blocks (FIEMAP) names
// every extent, unwritten ones included; the search for data and holes (SEEK_DATA, SEEK_HOLE)
// also names what the page cache holds that has no block yet, but may take an unwritten extent
// for a hole. A stretch is left out only where both agree that it holds nothing, and a file
// system that answers neither is taken to hold the whole file.

#include <unistd.h>

#include <cerrno>

#include "platform/host/data_ranges.h"
#include "platform/host/file_extents.h"
#include "platform/host/interrupted_calls.h"
#include "platform/host/posix_host_io.h"

namespace fp::disk {
namespace {

// The stretches that SEEK_DATA and SEEK_HOLE find, added to `out`; false where the file system
// cannot search for them.
Answer<bool> seekData(Fd file, std::int64_t size, std::vector<DataRange>& out) {
  std::int64_t at = 0;
  while (at < size) {
    const off_t data = retryInterrupted([&] { return ::lseek(file, at, SEEK_DATA); });
    if (data < 0) {
      if (errno == ENXIO) break;  // no data behind `at`, or the file became shorter
      if (errno == EINVAL || errno == EOPNOTSUPP) return {Refusal::none, false};
      return refused<bool>(refusalFromErrno(errno));
    }
    if (data >= size) break;
    off_t hole = retryInterrupted([&] { return ::lseek(file, data, SEEK_HOLE); });
    if (hole < 0) {
      if (errno != ENXIO) return refused<bool>(refusalFromErrno(errno));
      hole = size;
    }
    if (hole <= data) return {Refusal::none, false};  // a search that does not move on is none
    out.push_back({data, hole - data});
    at = hole;
  }
  return {Refusal::none, true};
}

}  // namespace

Answer<std::vector<DataRange>> PosixHostIo::dataRanges(Fd file, std::int64_t size) {
  std::vector<DataRange> ranges;
  if (size <= 0) return {Refusal::none, ranges};
  auto mapped = forEachExtent(file, size, [&](const FileExtent& extent) {
    ranges.push_back({extent.offset, extent.length});
    return true;
  });
  if (!mapped.ok()) return refused<std::vector<DataRange>>(mapped.refusal);
  if (!mapped.value) ranges.clear();  // a map cut short tells nothing
  auto searched = seekData(file, size, ranges);
  if (!searched.ok()) return refused<std::vector<DataRange>>(searched.refusal);
  if (!mapped.value && !searched.value) ranges.assign(1, DataRange{0, size});
  return {Refusal::none, joinedWithin(std::move(ranges), size)};
}

}  // namespace fp::disk
