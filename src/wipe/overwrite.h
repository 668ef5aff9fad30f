#pragma once
// The overwrite of the buffer file: a space over every byte its disk holds, following the write
// plan (1000-byte blocks from position 1 for 2000 bytes and more, then single bytes; single
// bytes only below 2000), each a positioned write of its own and nothing written behind the
// end. The holes of a sparse file hold nothing and stay holes: the plan is clipped to where the
// data lies, as the disk tells it afresh for each overwrite.

#include <array>
#include <cstdint>
#include <functional>

#include "files/file_services.h"
#include "wipe/write_plan.h"

namespace fp::wipe {

// The space unit and the space block, prepared once per run and reused for every write.
struct SpaceBytes {
  SpaceBytes() {
    unit.fill(' ');
    block.fill(' ');
  }
  std::array<char, 1> unit;
  std::array<char, kSpaceBlockLength> block;
};

// Writes handed to the file services per call, so that a file of several GiB never needs its
// whole plan in memory; about 4 MB of blocks. A multiple of the host's vectored-write length
// (1024 writes), so that in a file without holes every vectored write of blocks begins and ends
// on a page boundary.
inline constexpr std::size_t kWritesPerChunk = 4096;

// How far the overwrite has come, told after each chunk of writes: the bytes overwritten so far
// and the bytes to overwrite in all (the file's size less its holes). The wipe shows it on the
// screen (forms::ProgressMeter); an empty one is told nothing.
using OverwriteProgress = std::function<void(std::int64_t done, std::int64_t total)>;

enum class Overwritten {
  whole,
  cut,  // the file became shorter than `size` meanwhile: nothing more was written
};

// Overwrites what the disk holds of the first `size` bytes of the file open under `number`. A
// failing write raises its condition with the writes before it carried out. `progress` is told
// after each chunk how far the overwrite has come. Before each chunk the file's length is read:
// a write at or behind its end would give a file another program cut new blocks and leave the
// old ones, which hold the content, to the file system.
Overwritten overwriteWithSpaces(FileServices& files, int number, std::int64_t size,
                                const SpaceBytes& spaces, const OverwriteProgress& progress = {});

}  // namespace fp::wipe
