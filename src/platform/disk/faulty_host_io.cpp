/*
 * Passes host calls on to an inner host, but lets a scheduled refusal or shortened write take the
 * place of the real outcome at an exact call. Each operation has its own counter, which next()
 * raises before the call goes on; faults are held as absolute positions on that counter. An
 * injected refusal leaves the inner host untouched, except in close. Batches run through write, so
 * they share its counter, its faults and its record of writes.
 */
#include "platform/disk/faulty_host_io.h"

#include <algorithm>

namespace fp::disk {

// Counts nth from now, so 1 is the next call: after three calls, nth 2 is stored as position 5.
void FaultyHostIo::failCall(HostOperation operation, int nth, Refusal refusal) {
  faults_[index(operation)].push_back({counts_[index(operation)] + nth, false, refusal});
}

void FaultyHostIo::failFrom(HostOperation operation, int nth, Refusal refusal) {
  faults_[index(operation)].push_back({counts_[index(operation)] + nth, true, refusal});
}

// The position is on the write counter, which refused writes raise too. A refusal due at the same
// call wins, since write asks for it first.
void FaultyHostIo::shortWrite(int nth, std::size_t stored) {
  shorts_.push_back({counts_[index(HostOperation::write)] + nth, stored});
}

// The counters run on, and faults scheduled later still count from the present call.
void FaultyHostIo::clearFaults() {
  for (auto& faults : faults_) faults.clear();
  shorts_.clear();
}

// Faults must go along with the counters: their absolute positions would otherwise come round
// again in the new count.
void FaultyHostIo::clearRecord() {
  counts_.fill(0);
  writes_.clear();
  clearFaults();
}

Refusal FaultyHostIo::next(HostOperation operation) {
  const int call = ++counts_[index(operation)];
  // Where several faults cover one call, the one scheduled first decides.
  for (const Fault& fault : faults_[index(operation)]) {
    if (call == fault.at || (fault.onward && call > fault.at)) return fault.refusal;
  }
  return Refusal::none;
}

Answer<Fd> FaultyHostIo::openDirectory(Fd parent, const char* name) {
  if (auto r = next(HostOperation::openDirectory); r != Refusal::none) return refused<Fd>(r);
  return inner_.openDirectory(parent, name);
}

Answer<FileIdentity> FaultyHostIo::identify(Fd fd) {
  if (auto r = next(HostOperation::identify); r != Refusal::none) return refused<FileIdentity>(r);
  return inner_.identify(fd);
}

Refusal FaultyHostIo::readDirectory(Fd directory, HostListing& out) {
  if (auto r = next(HostOperation::readDirectory); r != Refusal::none) return r;
  return inner_.readDirectory(directory, out);
}

Answer<EntryStat> FaultyHostIo::lookup(Fd directory, const char* name) {
  if (auto r = next(HostOperation::lookup); r != Refusal::none) return refused<EntryStat>(r);
  return inner_.lookup(directory, name);
}

Answer<FileFacts> FaultyHostIo::fileFacts(Fd directory, const char* name) {
  if (auto r = next(HostOperation::fileFacts); r != Refusal::none) return refused<FileFacts>(r);
  return inner_.fileFacts(directory, name);
}

Answer<bool> FaultyHostIo::writable(Fd directory, const char* name) {
  if (auto r = next(HostOperation::writable); r != Refusal::none) return refused<bool>(r);
  return inner_.writable(directory, name);
}

Answer<Fd> FaultyHostIo::openFile(Fd directory, const char* name, Access access) {
  if (auto r = next(HostOperation::openFile); r != Refusal::none) return refused<Fd>(r);
  return inner_.openFile(directory, name, access);
}

Refusal FaultyHostIo::createFile(Fd directory, const char* name) {
  if (auto r = next(HostOperation::createFile); r != Refusal::none) return r;
  return inner_.createFile(directory, name);
}

Answer<std::int64_t> FaultyHostIo::length(Fd file) {
  if (auto r = next(HostOperation::length); r != Refusal::none) return refused<std::int64_t>(r);
  return inner_.length(file);
}

Answer<std::size_t> FaultyHostIo::write(Fd file, std::int64_t offset, const void* data,
                                        std::size_t length) {
  if (auto r = next(HostOperation::write); r != Refusal::none) return refused<std::size_t>(r);
  const int call = counts_[index(HostOperation::write)];
  auto shortened =
      std::find_if(shorts_.begin(), shorts_.end(), [call](const Short& s) { return s.at == call; });
  // With 4096 bytes asked and 100 stored, the inner host gets the first 100. A limit above the
  // length changes nothing.
  if (shortened != shorts_.end()) length = std::min(length, shortened->stored);
  // A write cut to nothing is not passed on.
  auto answer = length == 0 ? Answer<std::size_t>{} : inner_.write(file, offset, data, length);
  // Records the amount the inner host reports, which may be less than was asked.
  if (answer.ok()) writes_.push_back({offset, answer.value});
  return answer;
}

std::size_t FaultyHostIo::writeBatch(Fd file, std::span<const WriteRequest> requests,
                                     std::span<WriteResult> results) {
  // One request at a time, so that faults and records are the same as for single writes.
  std::size_t carried = 0;
  for (const WriteRequest& request : requests) {
    const auto answer = write(file, request.offset, request.data, request.length);
    // The request that stops the batch is counted too: if the second of three falls short, the
    // answer is 2 and the third result stays unset. The caller's results need room for every
    // request.
    results[carried++] = WriteResult{answer.refusal, answer.value};
    if (!answer.ok() || answer.value != request.length) break;
  }
  return carried;
}

Refusal FaultyHostIo::readAhead(Fd file, std::int64_t offset, std::int64_t length) {
  if (auto r = next(HostOperation::readAhead); r != Refusal::none) return r;
  return inner_.readAhead(file, offset, length);
}

Refusal FaultyHostIo::sync(Fd file) {
  if (auto r = next(HostOperation::sync); r != Refusal::none) return r;
  return inner_.sync(file);
}

Refusal FaultyHostIo::close(Fd fd) {
  // The descriptor is closed even when a refusal is injected, so that a simulated failure does not
  // leak it; the injected refusal then hides the real one.
  const Refusal injected = next(HostOperation::close);
  const Refusal real = inner_.close(fd);
  return injected != Refusal::none ? injected : real;
}

Refusal FaultyHostIo::rename(Fd fromDirectory, const char* from, Fd toDirectory, const char* to) {
  if (auto r = next(HostOperation::rename); r != Refusal::none) return r;
  return inner_.rename(fromDirectory, from, toDirectory, to);
}

Refusal FaultyHostIo::removeFile(Fd directory, const char* name) {
  if (auto r = next(HostOperation::removeFile); r != Refusal::none) return r;
  return inner_.removeFile(directory, name);
}

}  // namespace fp::disk
