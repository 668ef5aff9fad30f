#pragma once
// How far the overwrite has come, told after each batch of writes handed to the file services:
// the bytes overwritten so far (from position 1) and the bytes to overwrite in all. The wipe
// shows it on the screen (forms::ProgressMeter); an empty one is told nothing.

#include <cstdint>
#include <functional>

namespace fp::wipe {

using OverwriteProgress = std::function<void(std::int64_t done, std::int64_t total)>;

}  // namespace fp::wipe
