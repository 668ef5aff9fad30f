/*
 * Sorts the stretches by offset, then clips and joins them in a single pass.
 */
#include "platform/host/data_ranges.h"

#include <algorithm>

namespace fp::disk {

std::vector<DataRange> joinedWithin(std::vector<DataRange> ranges, std::int64_t size) {
  std::sort(ranges.begin(), ranges.end(),
            [](const DataRange& a, const DataRange& b) { return a.offset < b.offset; });
  std::vector<DataRange> joined;
  for (const DataRange& range : ranges) {
    const std::int64_t from = std::max<std::int64_t>(range.offset, 0);
    // A length that would reach past the largest offset reaches the end of the file.
    const std::int64_t to =
        range.length > size - range.offset ? size : std::min(range.offset + range.length, size);
    if (from >= to) continue;
    // Sorted by offset, a stretch can meet only the last one joined: {0, 4} and {4, 2} touch and
    // become {0, 6}.
    if (!joined.empty() && from <= joined.back().offset + joined.back().length) {
      DataRange& last = joined.back();
      // The larger end wins, so a stretch inside the last one does not shorten it: {0, 10} then
      // {2, 3} stays {0, 10}.
      last.length = std::max(last.offset + last.length, to) - last.offset;
    } else {
      joined.push_back({from, to - from});
    }
  }
  return joined;
}

}  // namespace fp::disk
