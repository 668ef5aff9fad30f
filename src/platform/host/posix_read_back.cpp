// The read-back of what the device holds of a file, past the page cache. The descriptor the
// wipe holds reads it: another open of the file, the program's own too, would break the lease
// that keeps other programs out, so direct I/O (O_DIRECT) is set on it for the read and its
// flags are given back afterwards. Direct reads go to the device in whole blocks, into memory
// aligned as the device wants; only the bytes of the file's data that were asked for are
// compared, so neither a hole nor what lies behind the file's end counts.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/host/data_ranges.h"
#include "platform/host/file_extents.h"
#include "platform/host/interrupted_calls.h"
#include "platform/host/posix_host_io.h"

namespace fp::disk {
namespace {

// Up to this much data the whole of it is read; beyond, its extents' ends and kSamples blocks
// spread over it. Reads go in pieces of at most kPiece.
constexpr std::int64_t kWholeUpTo = std::int64_t{1} << 20;
constexpr std::int64_t kSamples = 64;
constexpr std::int64_t kPiece = std::int64_t{1} << 20;

// File systems that keep their files in memory: what they call direct I/O reads the page cache
// itself, so nothing behind it can be read.
bool keptInMemory(Fd file) {
  constexpr auto kTmpfs = 0x01021994;
  constexpr auto kRamfs = static_cast<long>(0x858458F6);
  struct statfs fs {};
  if (retryInterrupted([&] { return ::fstatfs(file, &fs); }) != 0) return false;
  return fs.f_type == kTmpfs || fs.f_type == kRamfs;
}

// The unit of direct reads on the file: its file system's block, a whole number of the
// device's own; and the alignment of the memory read into. Zero where direct I/O is refused
// for the file.
struct Alignment {
  std::int64_t block = 0;
  std::size_t memory = 0;
};

Alignment alignmentOf(Fd file) {
  struct statx st {};
  if (retryInterrupted([&] {
        return ::statx(file, "", AT_EMPTY_PATH, STATX_BLOCKS | STATX_DIOALIGN, &st);
      }) != 0) {
    return {};
  }
  std::int64_t block = st.stx_blksize > 0 ? st.stx_blksize : 4096;
  std::size_t memory = 4096;
  if ((st.stx_mask & STATX_DIOALIGN) != 0) {
    if (st.stx_dio_mem_align == 0) return {};  // the file system says: no direct I/O for it
    if (block % st.stx_dio_offset_align != 0) block = st.stx_dio_offset_align;
    memory = std::max<std::size_t>(memory, st.stx_dio_mem_align);
  }
  return {block, memory};
}

// The stretches to read: all the data up to kWholeUpTo of it; beyond, the first and last block
// of every extent and kSamples blocks spread evenly over the data, each within the data.
std::vector<DataRange> stretchesToRead(Fd file, std::int64_t size,
                                       const std::vector<DataRange>& data, std::int64_t block) {
  std::int64_t total = 0;
  for (const DataRange& range : data) total += range.length;
  if (total <= kWholeUpTo) return data;

  std::vector<DataRange> blocks;
  const auto addBlock = [&](std::int64_t at) {
    const std::int64_t start = at / block * block;
    blocks.push_back({start, block});
  };
  const auto addEnds = [&](std::int64_t offset, std::int64_t length) {
    if (length <= 0) return;
    addBlock(offset);
    addBlock(offset + length - 1);
  };
  // A map cut short, or none, leaves the data's own stretches as the extents.
  std::vector<DataRange> extents;
  auto mapped = forEachExtent(file, size, [&](const FileExtent& extent) {
    extents.push_back({extent.offset, extent.length});
    return true;
  });
  if (!mapped.ok() || !mapped.value) extents = data;
  for (const DataRange& extent : joinedWithin(extents, size)) {
    addEnds(extent.offset, extent.length);
  }
  // The samples, each in the middle of its share of the data.
  std::size_t in = 0;       // the data range the next sample lies in
  std::int64_t before = 0;  // data bytes in the ranges before it
  for (std::int64_t k = 0; k < kSamples; ++k) {
    const std::int64_t position = total / kSamples * k + total / (2 * kSamples);
    while (before + data[in].length <= position) before += data[in++].length;
    addBlock(data[in].offset + (position - before));
  }

  // Only data is read: each block cut to the data it lies in.
  std::vector<DataRange> stretches;
  for (const DataRange& piece : joinedWithin(blocks, size)) {
    for (const DataRange& range : data) {
      const std::int64_t from = std::max(piece.offset, range.offset);
      const std::int64_t to = std::min(piece.offset + piece.length, range.offset + range.length);
      if (from < to) stretches.push_back({from, to - from});
    }
  }
  return joinedWithin(std::move(stretches), size);
}

// Direct I/O set on the descriptor for as long as it lives, the flags found put back at its
// end.
class DirectReads {
 public:
  DirectReads(Fd file, int flags) : file_(file), flags_(flags) {
    if (retryInterrupted([&] { return ::fcntl(file_, F_SETFL, flags_ | O_DIRECT); }) == 0) {
      set_ = true;
    } else {
      error_ = errno;
    }
  }
  DirectReads(const DirectReads&) = delete;
  DirectReads& operator=(const DirectReads&) = delete;
  ~DirectReads() {
    if (set_) (void)retryInterrupted([&] { return ::fcntl(file_, F_SETFL, flags_); });
  }
  bool set() const { return set_; }
  int error() const { return error_; }

 private:
  Fd file_;
  int flags_;
  int error_ = 0;
  bool set_ = false;
};

struct FreeAligned {
  std::size_t alignment;
  void operator()(char* memory) const { ::operator delete (memory, std::align_val_t{alignment}); }
};

}  // namespace

Answer<ReadBack> PosixHostIo::readBack(Fd file, std::int64_t size) {
  if (size <= 0) return {Refusal::none, ReadBack::spaces};
  if (keptInMemory(file)) return {Refusal::none, ReadBack::notReadable};
  const Alignment alignment = alignmentOf(file);
  if (alignment.block == 0) return {Refusal::none, ReadBack::notReadable};

  auto data = dataRanges(file, size);
  if (!data.ok()) return refused<ReadBack>(data.refusal);
  if (data.value.empty()) return {Refusal::none, ReadBack::spaces};  // holes only
  const std::vector<DataRange> stretches = stretchesToRead(file, size, data.value, alignment.block);

  const int flags = retryInterrupted([&] { return ::fcntl(file, F_GETFL); });
  if (flags < 0) return refused<ReadBack>(refusalFromErrno(errno));
  // A descriptor open only for writing reads nothing.
  if ((flags & O_ACCMODE) == O_WRONLY) return {Refusal::none, ReadBack::notReadable};
  const DirectReads direct(file, flags);
  if (!direct.set()) {
    // EINVAL: the file system takes no direct I/O (no device behind it).
    if (direct.error() == EINVAL) return {Refusal::none, ReadBack::notReadable};
    return refused<ReadBack>(refusalFromErrno(direct.error()));
  }

  const std::int64_t piece = std::max(alignment.block, kPiece / alignment.block * alignment.block);
  const std::unique_ptr<char, FreeAligned> buffer(
      static_cast<char*>(
          ::operator new (static_cast<std::size_t>(piece), std::align_val_t{alignment.memory})),
      FreeAligned{alignment.memory});
  for (const DataRange& stretch : stretches) {
    const std::int64_t end = stretch.offset + stretch.length;
    for (std::int64_t at = stretch.offset / alignment.block * alignment.block; at < end;) {
      const std::int64_t want =
          std::min(piece, (end - at + alignment.block - 1) / alignment.block * alignment.block);
      const ssize_t got = retryInterrupted(
          [&] { return ::pread(file, buffer.get(), static_cast<std::size_t>(want), off_t{at}); });
      if (got < 0) return refused<ReadBack>(refusalFromErrno(errno));
      // The bytes asked for that came back; those that did not (the file became shorter) are
      // no spaces the device holds.
      const std::int64_t from = std::max(at, stretch.offset);
      const std::int64_t to = std::min(at + want, end);
      if (at + got < to) return {Refusal::none, ReadBack::notSpaces};
      const char* first = buffer.get() + (from - at);
      if (std::any_of(first, first + (to - from), [](char c) { return c != ' '; }))
        return {Refusal::none, ReadBack::notSpaces};
      at += want;
    }
  }
  return {Refusal::none, ReadBack::spaces};
}

}  // namespace fp::disk
