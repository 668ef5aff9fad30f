#include "wipe/overwrite.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace fp::wipe {

void overwriteWithSpaces(FileServices& files, int number, std::int64_t size,
                         const SpaceBytes& spaces, const OverwriteProgress& progress) {
  if (size <= 0) return;
  const WritePlan plan(static_cast<std::uint64_t>(size));
  const std::string_view unit(spaces.unit.data(), spaces.unit.size());
  const std::string_view block(spaces.block.data(), spaces.block.size());
  std::vector<PositionedWrite> chunk;
  chunk.reserve(
      static_cast<std::size_t>(std::min<std::uint64_t>(plan.writeCount(), kWritesPerChunk)));
  for (std::uint64_t first = 0; first < plan.writeCount(); first += kWritesPerChunk) {
    const std::uint64_t end = std::min<std::uint64_t>(first + kWritesPerChunk, plan.writeCount());
    chunk.clear();
    for (std::uint64_t i = first; i < end; ++i) {
      const PlannedWrite w = plan[i];
      chunk.push_back({static_cast<std::int64_t>(w.position), w.length == 1 ? unit : block});
    }
    // 64-bit positions: a file longer than 2,147,483,647 bytes is overwritten whole instead of
    // being refused at the 32-bit limit with its tail left as it was.
    files.writeAll(number, chunk, PositionRange::signed64);
    const PositionedWrite& last = chunk.back();
    if (progress) progress(last.position - 1 + static_cast<std::int64_t>(last.bytes.size()), size);
  }
}

}  // namespace fp::wipe
