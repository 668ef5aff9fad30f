#pragma once
// Stretches of a file put into the form in which the host door answers where a file's data
// lies: what the host's two ways of telling report, joined into one list.

#include <cstdint>
#include <vector>

#include "platform/host/host_io.h"

namespace fp::disk {

// The stretches in ascending order, those that overlap or touch joined into one, each clipped
// to [0, size), the empty ones dropped.
std::vector<DataRange> joinedWithin(std::vector<DataRange> ranges, std::int64_t size);

}  // namespace fp::disk
