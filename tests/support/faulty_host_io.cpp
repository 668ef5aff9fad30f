/*
 * Stands in front of another host I/O object, inner_, and makes chosen calls fail, answer
 * something else or run an action first. What is registered is stored under the absolute number of
 * the call it is meant for, worked out from the per-operation counters in counts_, so it has to be
 * registered before that call. The operations go through next(), which counts the call, runs its
 * actions and looks up a refusal. A refused call does not reach inner_, except in close().
 * writeBatch() counts the requests of a batch one by one and records the writes carried out.
 */
#include "support/faulty_host_io.h"

#include <algorithm>
#include <utility>

namespace fp::disk {

// nth counts from the calls already made, 1 being the next one: after three calls, nth 2 is stored
// as call 5.
void FaultyHostIo::failCall(HostOperation operation, int nth, Refusal refusal) {
  faults_[index(operation)].push_back({counts_[index(operation)] + nth, false, refusal});
}

// The onward flag makes next() refuse call nth and the later ones too, until the faults are
// cleared.
void FaultyHostIo::failFrom(HostOperation operation, int nth, Refusal refusal) {
  faults_[index(operation)].push_back({counts_[index(operation)] + nth, true, refusal});
}

// `stored` is an upper limit: a request no longer than that is written whole, but the batch still
// ends there. A refusal registered for the same write wins over the shortening.
void FaultyHostIo::shortWrite(int nth, std::size_t stored) {
  shorts_.push_back({counts_[index(HostOperation::write)] + nth, stored});
}

void FaultyHostIo::beforeCall(HostOperation operation, int nth, std::function<void()> action) {
  actions_.push_back({operation, counts_[index(operation)] + nth, std::move(action)});
}

void FaultyHostIo::answerTakeLease(int nth, Lease lease) {
  takeLeaseAnswers_.push_back({counts_[index(HostOperation::takeLease)] + nth, lease});
}

void FaultyHostIo::answerLeaseNow(int nth, Lease lease) {
  leaseNowAnswers_.push_back({counts_[index(HostOperation::leaseNow)] + nth, lease});
}

void FaultyHostIo::answerReadBack(int nth, ReadBack answer) {
  readBackAnswers_.push_back({counts_[index(HostOperation::readBack)] + nth, answer});
}

// Unlike the registered answers, `change` edits the map that inner_ returned, so it can alter one
// extent and keep the rest.
void FaultyHostIo::changePhysicalMap(
    int nth, std::function<void(std::optional<std::vector<PhysicalExtent>>&)> change) {
  mapChanges_.push_back({counts_[index(HostOperation::physicalMap)] + nth, std::move(change)});
}

// The first answer registered for a call wins over later ones. It is returned as a copy and stays
// in the list; nullopt means that the real answer is to be used.
template <class T>
std::optional<T> FaultyHostIo::insteadOf(std::vector<Instead<T>>& answers, int call) {
  for (const Instead<T>& answer : answers) {
    if (answer.at == call) return answer.answer;
  }
  return std::nullopt;
}

// counts_ and writes_ stay as they are, so a fault registered afterwards still counts from the
// calls made so far.
void FaultyHostIo::clearFaults() {
  for (auto& faults : faults_) faults.clear();
  shorts_.clear();
  actions_.clear();
  takeLeaseAnswers_.clear();
  leaseNowAnswers_.clear();
  readBackAnswers_.clear();
  mapChanges_.clear();
}

// The faults have to go with the counters, because their call numbers are absolute. One stored as
// call 5 after three calls was two calls away; with the counter back at 0 it would be five away.
void FaultyHostIo::clearRecord() {
  counts_.fill(0);
  writes_.clear();
  clearFaults();
}

// Actions run before the faults are searched, so an action can add or clear the refusal of the
// very call it precedes.
Refusal FaultyHostIo::next(HostOperation operation) {
  // The call is counted before its actions run. Inside an action, nth 1 therefore means the call
  // after this one and nth 0 this one.
  const int call = ++counts_[index(operation)];
  // By index: an action may add others.
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    if (actions_[i].operation == operation && actions_[i].at == call && actions_[i].run) {
      // Moved to a local before it runs: an action that registers another may make actions_
      // reallocate, and one that clears the faults empties it. Setting the entry to null keeps the
      // action from running a second time if it leads back here.
      auto run = std::move(actions_[i].run);
      actions_[i].run = nullptr;
      run();
    }
  }
  // The first matching fault in order of registration decides. With failFrom at call 1 and then
  // failCall at call 2, call 2 gets the refusal of failFrom.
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

Answer<std::uint64_t> FaultyHostIo::linkCount(Fd file) {
  if (auto r = next(HostOperation::linkCount); r != Refusal::none) return refused<std::uint64_t>(r);
  return inner_.linkCount(file);
}

Answer<std::int64_t> FaultyHostIo::length(Fd file) {
  if (auto r = next(HostOperation::length); r != Refusal::none) return refused<std::int64_t>(r);
  return inner_.length(file);
}

Answer<std::vector<DataRange>> FaultyHostIo::dataRanges(Fd file, std::int64_t size) {
  if (auto r = next(HostOperation::dataRanges); r != Refusal::none)
    return refused<std::vector<DataRange>>(r);
  return inner_.dataRanges(file, size);
}

Answer<ReadBack> FaultyHostIo::readBack(Fd file, std::int64_t size) {
  if (auto r = next(HostOperation::readBack); r != Refusal::none) return refused<ReadBack>(r);
  if (auto answer = insteadOf(readBackAnswers_, calls(HostOperation::readBack)))
    return {Refusal::none, *answer};
  return inner_.readBack(file, size);
}

// Collects in passed_ the requests before the first injected stop, sends them to inner_ in one
// batch, then adds the injected outcome behind the real results. The return value is the number of
// results filled in, the one that stopped the batch included. `results` needs room for one entry
// per request; an empty batch returns 0 without calling inner_.
std::size_t FaultyHostIo::writeBatch(Fd file, std::span<const WriteRequest> requests,
                                     std::span<WriteResult> results) {
  int& count = counts_[index(HostOperation::write)];
  passed_.clear();
  Refusal injected = Refusal::none;
  for (const WriteRequest& request : requests) {
    injected = next(HostOperation::write);
    if (injected != Refusal::none) break;
    const int call = count;
    const auto shortened = std::find_if(shorts_.begin(), shorts_.end(),
                                        [call](const Short& s) { return s.at == call; });
    passed_.push_back(request);
    if (shortened != shorts_.end()) {
      // Only the copy in passed_ is trimmed. With 4096 bytes asked and 512 to be stored, inner_ is
      // given 512, and its full count of 512 is not taken below for a stop of the host's own.
      passed_.back().length = std::min(request.length, shortened->stored);
      break;  // the host would answer with that count and make nothing behind it
    }
  }
  // A shortened write that stores nothing reaches no host: it answers 0 bytes on its own.
  std::size_t toHost = passed_.size();
  if (toHost > 0 && passed_.back().length == 0) --toHost;
  std::size_t carried = toHost == 0 ? 0
                                    : inner_.writeBatch(file, std::span(passed_).first(toHost),
                                                        results.first(toHost));
  // The real path stopped on its own: a refusal or a short count of the host.
  const bool innerStopped =
      carried > 0 && (results[carried - 1].refusal != Refusal::none ||
                      results[carried - 1].written < passed_[carried - 1].length);
  // Adds the result of a write cut to nothing. For three requests with the second cut to 0 bytes,
  // inner_ gets one, the second result says 0 bytes written, and 2 is returned; the third is never
  // counted.
  if (!innerStopped && toHost < passed_.size()) results[carried++] = WriteResult{Refusal::none, 0};
  // Refused writes are left out of the record, and a short one is entered with the bytes really
  // written. The injected refusal is added to the results only after this loop, so it is not
  // recorded either.
  for (std::size_t i = 0; i < carried; ++i) {
    if (results[i].refusal == Refusal::none)
      writes_.push_back({passed_[i].offset, results[i].written});
  }
  if (innerStopped) {
    count -= static_cast<int>(passed_.size() - carried);  // the writes behind it never came
    return carried;
  }
  // Reached only when inner_ carried its part through: a stop of the host's own comes earlier in
  // the batch and hides the injected refusal.
  if (injected != Refusal::none) results[carried++] = WriteResult{injected, 0};
  return carried;
}

// An injected refusal skips the real sync, so this call forces nothing out to the device.
Refusal FaultyHostIo::sync(Fd file) {
  if (auto r = next(HostOperation::sync); r != Refusal::none) return r;
  return inner_.sync(file);
}

Refusal FaultyHostIo::syncDirectory(Fd directory) {
  if (auto r = next(HostOperation::syncDirectory); r != Refusal::none) return r;
  return inner_.syncDirectory(directory);
}

// The descriptor is closed even when a refusal is injected; otherwise the caller, told that the
// close failed, would leave it open. The injected refusal takes precedence over the real one.
Refusal FaultyHostIo::close(Fd fd) {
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

// An injected refusal differs from a successful answer whose optional is empty.
Answer<std::optional<std::uint64_t>> FaultyHostIo::generation(Fd file) {
  if (auto r = next(HostOperation::generation); r != Refusal::none)
    return refused<std::optional<std::uint64_t>>(r);
  return inner_.generation(file);
}

Answer<Fd> FaultyHostIo::duplicate(Fd file) {
  if (auto r = next(HostOperation::duplicate); r != Refusal::none) return refused<Fd>(r);
  return inner_.duplicate(file);
}

// A registered answer is given without asking inner_, so no lease is taken on the file through
// this call.
Answer<Lease> FaultyHostIo::takeLease(Fd file) {
  if (auto r = next(HostOperation::takeLease); r != Refusal::none) return refused<Lease>(r);
  if (auto answer = insteadOf(takeLeaseAnswers_, calls(HostOperation::takeLease)))
    return {Refusal::none, *answer};
  return inner_.takeLease(file);
}

Answer<Lease> FaultyHostIo::leaseNow(Fd file) {
  if (auto r = next(HostOperation::leaseNow); r != Refusal::none) return refused<Lease>(r);
  if (auto answer = insteadOf(leaseNowAnswers_, calls(HostOperation::leaseNow)))
    return {Refusal::none, *answer};
  return inner_.leaseNow(file);
}

Refusal FaultyHostIo::releaseLease(Fd file) {
  if (auto r = next(HostOperation::releaseLease); r != Refusal::none) return r;
  return inner_.releaseLease(file);
}

Answer<std::string> FaultyHostIo::pathOf(Fd directory) {
  if (auto r = next(HostOperation::pathOf); r != Refusal::none) return refused<std::string>(r);
  return inner_.pathOf(directory);
}

Answer<std::optional<std::vector<PhysicalExtent>>> FaultyHostIo::physicalMap(Fd file,
                                                                             std::int64_t size) {
  using Map = std::optional<std::vector<PhysicalExtent>>;
  if (auto r = next(HostOperation::physicalMap); r != Refusal::none) return refused<Map>(r);
  // The real map is fetched first because the change works on it. If inner_ refuses, the change is
  // not applied and the refusal is passed on.
  auto answer = inner_.physicalMap(file, size);
  if (auto change = insteadOf(mapChanges_, calls(HostOperation::physicalMap));
      change && answer.ok())
    (*change)(answer.value);
  return answer;
}

}  // namespace fp::disk
