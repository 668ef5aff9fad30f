#include "platform/host/file_extents.h"

#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <vector>

#include "platform/host/interrupted_calls.h"

namespace fp::disk {
namespace {

// Extents asked for per call: about 28 KiB of answer.
constexpr std::size_t kExtentsPerCall = 512;

// The answers of a file system that keeps no map of its files' blocks, or cannot give it for
// this file.
bool unmapped(int error) {
  return error == EOPNOTSUPP || error == ENOTTY || error == ENOSYS || error == EINVAL ||
         error == EBADR;
}

// The flags of an extent whose place on the device cannot be told from the map.
constexpr std::uint32_t kPlaceUnknown = FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DELALLOC |
                                        FIEMAP_EXTENT_ENCODED | FIEMAP_EXTENT_DATA_INLINE |
                                        FIEMAP_EXTENT_NOT_ALIGNED;

}  // namespace

Answer<bool> forEachExtent(Fd file, std::int64_t size,
                           const std::function<bool(const FileExtent&)>& each, ExtentMap mapAs) {
  constexpr std::size_t kBytes = sizeof(fiemap) + kExtentsPerCall * sizeof(fiemap_extent);
  std::vector<std::uint64_t> buffer((kBytes + 7) / 8);
  auto* map = reinterpret_cast<fiemap*>(buffer.data());
  std::int64_t from = 0;
  while (from < size) {
    *map = fiemap{};
    map->fm_start = static_cast<std::uint64_t>(from);
    map->fm_length = static_cast<std::uint64_t>(size - from);
    map->fm_extent_count = kExtentsPerCall;
    if (mapAs == ExtentMap::writtenOutFirst) map->fm_flags = FIEMAP_FLAG_SYNC;
    if (retryInterrupted([&] { return ::ioctl(file, FS_IOC_FIEMAP, map); }) != 0) {
      const int error = errno;
      if (unmapped(error)) return {Refusal::none, false};
      return refused<bool>(refusalFromErrno(error));
    }
    if (map->fm_mapped_extents == 0) break;
    const fiemap_extent* extents = map->fm_extents;
    for (std::uint32_t i = 0; i < map->fm_mapped_extents; ++i) {
      const fiemap_extent& extent = extents[i];
      const FileExtent found{static_cast<std::int64_t>(extent.fe_logical),
                             static_cast<std::int64_t>(extent.fe_length),
                             (extent.fe_flags & FIEMAP_EXTENT_SHARED) != 0,
                             (extent.fe_flags & FIEMAP_EXTENT_DATA_INLINE) != 0,
                             extent.fe_physical,
                             (extent.fe_flags & kPlaceUnknown) == 0};
      if (!each(found)) return {Refusal::none, true};
      if ((extent.fe_flags & FIEMAP_EXTENT_LAST) != 0) return {Refusal::none, true};
    }
    const fiemap_extent& last = extents[map->fm_mapped_extents - 1];
    const auto next = static_cast<std::int64_t>(last.fe_logical + last.fe_length);
    if (next <= from) return {Refusal::none, false};  // a map that does not move on is none
    from = next;
  }
  return {Refusal::none, true};
}

}  // namespace fp::disk
