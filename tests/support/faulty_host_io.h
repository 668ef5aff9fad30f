#pragma once
// A HostIo for tests: passes every call to the real one, counts the calls of each operation,
// records the writes, and makes a chosen call fail with a chosen refusal, or a chosen write
// come back short. Writes are counted one by one, also inside a batch.
//
//   PosixHostIo real;
//   FaultyHostIo io(real);
//   io.failCall(HostOperation::write, 3, Refusal::notReady);   // the 3rd write from now
//   io.shortWrite(1, 0);                                        // the next write stores nothing
//   io.answerReadBack(1, ReadBack::notSpaces);                  // a disk that kept nothing
//   ... io.writes() holds (offset, length) of every write that reached the host

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "platform/host/host_io.h"

namespace fp::disk {

enum class HostOperation {
  openDirectory,
  identify,
  readDirectory,
  lookup,
  writable,
  openFile,
  createFile,
  length,
  write,  // each request of a batch
  sync,
  close,
  rename,
  removeFile,
  fileFacts,
  syncDirectory,
  linkCount,
  dataRanges,
  readBack,
  generation,
  duplicate,
  takeLease,
  leaseNow,
  releaseLease,
  physicalMap,
  pathOf,
  count_
};

struct RecordedWrite {
  std::int64_t offset;
  std::size_t length;
  bool operator==(const RecordedWrite&) const = default;
};

class FaultyHostIo final : public HostIo {
 public:
  explicit FaultyHostIo(HostIo& inner) : inner_(inner) {}

  // The nth call of the operation from now on (1 is the next) fails with the refusal and does
  // nothing on the host; a failed close still closes the descriptor.
  void failCall(HostOperation operation, int nth, Refusal refusal);
  // Every call of the operation from the nth on fails.
  void failFrom(HostOperation operation, int nth, Refusal refusal);
  // The nth write from now stores only `stored` bytes (then answers with that count).
  void shortWrite(int nth, std::size_t stored);
  // Runs `action` just before the nth call of the operation from now reaches the host (for a
  // write, before the batch that holds it): what another program does to the disk then.
  void beforeCall(HostOperation operation, int nth, std::function<void()> action);
  // The nth call of the operation from now answers this instead of the host (which is not
  // asked): a lease the host could not grant or took back, a disk that did not keep the
  // spaces, without the wait or the device that makes them.
  void answerTakeLease(int nth, Lease lease);
  void answerLeaseNow(int nth, Lease lease);
  void answerReadBack(int nth, ReadBack answer);
  // The nth physical map from now is the host's, changed by `change` (blocks moved meanwhile).
  void changePhysicalMap(int nth,
                         std::function<void(std::optional<std::vector<PhysicalExtent>>&)> change);
  void clearFaults();

  int calls(HostOperation operation) const { return counts_[index(operation)]; }
  const std::vector<RecordedWrite>& writes() const { return writes_; }
  void clearRecord();

  Answer<Fd> openDirectory(Fd parent, const char* name) override;
  Answer<FileIdentity> identify(Fd fd) override;
  Refusal readDirectory(Fd directory, HostListing& out) override;
  Answer<EntryStat> lookup(Fd directory, const char* name) override;
  Answer<FileFacts> fileFacts(Fd directory, const char* name) override;
  Answer<bool> writable(Fd directory, const char* name) override;
  Answer<Fd> openFile(Fd directory, const char* name, Access access) override;
  Refusal createFile(Fd directory, const char* name) override;
  Answer<std::int64_t> length(Fd file) override;
  Answer<std::uint64_t> linkCount(Fd file) override;
  Answer<std::vector<DataRange>> dataRanges(Fd file, std::int64_t size) override;
  // The requests before the first injected fault, and a shortened one, go on to the real
  // batched path in one call, so that the tests run the program's own write path.
  std::size_t writeBatch(Fd file, std::span<const WriteRequest> requests,
                         std::span<WriteResult> results) override;
  Refusal sync(Fd file) override;
  Answer<ReadBack> readBack(Fd file, std::int64_t size) override;
  Refusal syncDirectory(Fd directory) override;
  Refusal close(Fd fd) override;
  Refusal rename(Fd fromDirectory, const char* from, Fd toDirectory, const char* to) override;
  Refusal removeFile(Fd directory, const char* name) override;
  Answer<std::optional<std::uint64_t>> generation(Fd file) override;
  Answer<Fd> duplicate(Fd file) override;
  Answer<Lease> takeLease(Fd file) override;
  Answer<Lease> leaseNow(Fd file) override;
  Refusal releaseLease(Fd file) override;
  Answer<std::string> pathOf(Fd directory) override;
  Answer<std::optional<std::vector<PhysicalExtent>>> physicalMap(Fd file,
                                                                 std::int64_t size) override;

 private:
  struct Fault {
    int at = 0;  // the call number (counted from the start) that fails first
    bool onward = false;
    Refusal refusal = Refusal::none;
  };
  static std::size_t index(HostOperation operation) { return static_cast<std::size_t>(operation); }
  // Counts a call and answers the refusal it is to fail with, or none.
  Refusal next(HostOperation operation);

  HostIo& inner_;
  std::array<int, static_cast<std::size_t>(HostOperation::count_)> counts_{};
  std::array<std::vector<Fault>, static_cast<std::size_t>(HostOperation::count_)> faults_{};
  struct Short {
    int at;
    std::size_t stored;
  };
  std::vector<Short> shorts_;
  struct Action {
    HostOperation operation;
    int at;
    std::function<void()> run;
  };
  std::vector<Action> actions_;
  template <class T>
  struct Instead {
    int at;
    T answer;
  };
  // The answer of the call just counted, where one was set for it.
  template <class T>
  static std::optional<T> insteadOf(std::vector<Instead<T>>& answers, int call);
  std::vector<Instead<Lease>> takeLeaseAnswers_;
  std::vector<Instead<Lease>> leaseNowAnswers_;
  std::vector<Instead<ReadBack>> readBackAnswers_;
  std::vector<Instead<std::function<void(std::optional<std::vector<PhysicalExtent>>&)>>>
      mapChanges_;
  std::vector<RecordedWrite> writes_;
  std::vector<WriteRequest> passed_;
};

}  // namespace fp::disk
