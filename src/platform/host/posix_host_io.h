#pragma once
// The host door on Linux: the system calls behind HostIo, with the safety rules that keep the
// program on the one file it was given (no link followed, nothing but regular files opened,
// no open that can block, no rename that replaces).

#include <sys/uio.h>

#include <memory>
#include <vector>

#include "platform/host/host_io.h"
#include "platform/host/writeback_starter.h"

namespace fp::disk {

class PosixHostIo final : public HostIo {
 public:
  Answer<Fd> openDirectory(Fd parent, const char* name) override;
  Answer<FileIdentity> identify(Fd fd) override;
  Refusal readDirectory(Fd directory, HostListing& out) override;
  Answer<EntryStat> lookup(Fd directory, const char* name) override;
  Answer<FileFacts> fileFacts(Fd directory, const char* name) override;  // posix_file_facts.cpp
  Answer<bool> writable(Fd directory, const char* name) override;
  Answer<Fd> openFile(Fd directory, const char* name, Access access) override;
  Refusal createFile(Fd directory, const char* name) override;
  Answer<std::int64_t> length(Fd file) override;
  Answer<std::uint64_t> linkCount(Fd file) override;
  Answer<std::vector<DataRange>> dataRanges(Fd file,
                                            std::int64_t size) override;  // posix_data_ranges.cpp
  std::size_t writeBatch(Fd file, std::span<const WriteRequest> requests,
                         std::span<WriteResult> results) override;
  Refusal sync(Fd file) override;
  Answer<ReadBack> readBack(Fd file, std::int64_t size) override;  // posix_read_back.cpp
  Refusal syncDirectory(Fd directory) override;
  Refusal close(Fd fd) override;
  Refusal rename(Fd fromDirectory, const char* from, Fd toDirectory, const char* to) override;
  Refusal removeFile(Fd directory, const char* name) override;
  Answer<std::optional<std::uint64_t>> generation(Fd file) override;  // posix_descriptors.cpp
  Answer<Fd> duplicate(Fd file) override;                             // posix_descriptors.cpp
  Answer<Lease> takeLease(Fd file) override;                          // posix_leases.cpp
  Answer<Lease> leaseNow(Fd file) override;                           // posix_leases.cpp
  Refusal releaseLease(Fd file) override;                             // posix_leases.cpp
  Answer<std::string> pathOf(Fd directory) override;                  // posix_descriptors.cpp
  Answer<std::optional<std::vector<PhysicalExtent>>> physicalMap(
      Fd file, std::int64_t size) override;  // posix_physical_map.cpp

 private:
  // The rename where the file system cannot refuse to replace; `file` is what `from` holds.
  Refusal renameByLink(Fd fromDirectory, const char* from, Fd toDirectory, const char* to,
                       const FileIdentity& file);
  // Room for a few thousand directory entries per system call.
  static constexpr std::size_t kBufferWords = std::size_t{32} * 1024;
  std::unique_ptr<std::uint64_t[]> buffer_;
  // One run of consecutive writes: the requests that follow each other without a gap, up to
  // the host's limit of elements per vectored write. Answers how many were carried out.
  std::size_t writeRun(Fd file, std::span<const WriteRequest> run, std::span<WriteResult> results);
  // From this many bytes on, a run's writeback to the disk starts as soon as it is written.
  static constexpr std::size_t kWritebackFrom = std::size_t{256} * 1024;
  std::vector<iovec> vectors_;
  WritebackStarter writeback_;
};

}  // namespace fp::disk
