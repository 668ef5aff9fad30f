// PosixHostIo's map of where a file lies on its device (FIEMAP, the file written out first):
// what tells whether an overwrite in place landed where the content lay.

#include <algorithm>

#include "platform/host/file_extents.h"
#include "platform/host/posix_host_io.h"

namespace fp::disk {

Answer<std::optional<std::vector<PhysicalExtent>>> PosixHostIo::physicalMap(Fd file,
                                                                            std::int64_t size) {
  using Map = std::optional<std::vector<PhysicalExtent>>;
  std::vector<PhysicalExtent> map;
  bool located = true;
  auto mapped = forEachExtent(
      file, size,
      [&](const FileExtent& extent) {
        if (!extent.located) {
          located = false;
          return false;
        }
        // Only the file's own bytes count: a block reaches past its end.
        const std::int64_t from = std::max<std::int64_t>(extent.offset, 0);
        const std::int64_t to = extent.length > size - extent.offset
                                    ? size
                                    : std::min(extent.offset + extent.length, size);
        if (from >= to) return true;
        const std::uint64_t physical =
            extent.physical + static_cast<std::uint64_t>(from - extent.offset);
        if (!map.empty() && map.back().offset + map.back().length == from &&
            map.back().physical + static_cast<std::uint64_t>(map.back().length) == physical) {
          map.back().length = to - map.back().offset;
        } else {
          map.push_back({from, to - from, physical});
        }
        return true;
      },
      ExtentMap::writtenOutFirst);
  if (!mapped.ok()) return refused<Map>(mapped.refusal);
  if (!mapped.value || !located) return {Refusal::none, std::nullopt};
  return {Refusal::none, std::move(map)};
}

}  // namespace fp::disk
