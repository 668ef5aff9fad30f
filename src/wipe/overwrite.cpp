#include "wipe/overwrite.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace fp::wipe {

Overwritten overwriteWithSpaces(FileServices& files, int number, std::int64_t size,
                                const SpaceBytes& spaces, const OverwriteProgress& progress) {
  if (size <= 0) return Overwritten::whole;
  const WritePlan plan(static_cast<std::uint64_t>(size));
  // The plan of the whole file, clipped to where its data lies: a write across the edge of a
  // hole keeps the part on the data's side, and a write inside a hole is not made, so that the
  // hole stays a hole. Every byte the disk holds for the file is written once, in ascending
  // order, and nothing behind the end.
  const std::vector<FileRange> held = files.dataRanges(number, size);
  std::int64_t total = 0;
  for (const FileRange& range : held) total += range.length;

  const std::string_view unit(spaces.unit.data(), spaces.unit.size());
  const std::string_view block(spaces.block.data(), spaces.block.size());
  std::vector<PositionedWrite> chunk;
  chunk.reserve(
      static_cast<std::size_t>(std::min<std::uint64_t>(plan.writeCount(), kWritesPerChunk)));
  std::int64_t done = 0;
  const auto handOver = [&] {
    if (files.length(number) < size) return false;
    // 64-bit positions: a file longer than 2,147,483,647 bytes is overwritten whole instead of
    // being refused at the 32-bit limit with its tail left as it was.
    files.writeAll(number, chunk, PositionRange::signed64);
    for (const PositionedWrite& w : chunk) done += static_cast<std::int64_t>(w.bytes.size());
    chunk.clear();
    if (progress) progress(done, total);
    return true;
  };
  for (const FileRange& range : held) {
    const auto first = static_cast<std::uint64_t>(range.position);
    const std::uint64_t last = first + static_cast<std::uint64_t>(range.length) - 1;
    for (std::uint64_t i = plan.indexAt(first); i < plan.writeCount(); ++i) {
      const PlannedWrite w = plan[i];
      if (w.position > last) break;
      const std::uint64_t from = std::max(w.position, first);
      const std::uint64_t to = std::min(w.position + w.length - 1, last);
      chunk.push_back(
          {static_cast<std::int64_t>(from), w.length == 1 ? unit : block.substr(0, to - from + 1)});
      if (chunk.size() == kWritesPerChunk && !handOver()) return Overwritten::cut;
    }
  }
  if (!chunk.empty() && !handOver()) return Overwritten::cut;
  return Overwritten::whole;
}

}  // namespace fp::wipe
