/*
 * Wraps another HostIo so that a bench can run a wipe through it and then see how long each kind
 * of host call took. Each override hands its arguments to inner_ inside a lambda, and timed runs
 * that lambda, books the elapsed time under a label in spent_, and returns the answer as it came.
 * Several overrides may share one label, so the totals are per label, not per method. The totals
 * run from construction on; spent() reads them.
 */
#pragma once
// A HostIo that passes every call to the real one and adds up, per kind of call, how many there
// were and how long they took: where a wipe's time goes.

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <utility>

#include "platform/host/host_io.h"

namespace fp::bench {

class TimedHostIo final : public disk::HostIo {
 public:
  // One label's totals; both start at zero, so the entry that a label's first call creates needs
  // no setup.
  struct Spent {
    std::size_t calls = 0;
    double seconds = 0;
  };

 private:
  // The plain auto return type hands the answer back by value. The answer is not looked at, so a
  // refused call counts like one that succeeded.
  template <class Call>
  auto timed(const char* kind, Call&& call) {
    const auto start = std::chrono::steady_clock::now();
    // Run before spent_ is touched: a call that throws leaves no count and no time.
    auto answer = std::forward<Call>(call)();
    // Creates the entry on a label's first use. The clock is read again only after this lookup, so
    // its small cost is part of the figure.
    Spent& spent = spent_[kind];
    ++spent.calls;
    spent.seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return answer;
  }

 public:
  // Keeps a reference only, so inner must outlive this object.
  explicit TimedHostIo(disk::HostIo& inner) : inner_(inner) {}
  // A live view, not a copy: later calls change it. Labels come in alphabetical order, and one
  // that was never used has no entry.
  const std::map<std::string, Spent>& spent() const { return spent_; }

  disk::Answer<disk::Fd> openDirectory(disk::Fd parent, const char* name) override {
    return timed("other", [&] { return inner_.openDirectory(parent, name); });
  }
  disk::Answer<disk::FileIdentity> identify(disk::Fd fd) override {
    return timed("other", [&] { return inner_.identify(fd); });
  }
  disk::Refusal readDirectory(disk::Fd directory, disk::HostListing& out) override {
    return timed("other", [&] { return inner_.readDirectory(directory, out); });
  }
  disk::Answer<disk::EntryStat> lookup(disk::Fd directory, const char* name) override {
    return timed("other", [&] { return inner_.lookup(directory, name); });
  }
  disk::Answer<disk::FileFacts> fileFacts(disk::Fd directory, const char* name) override {
    return timed("other", [&] { return inner_.fileFacts(directory, name); });
  }
  disk::Answer<bool> writable(disk::Fd directory, const char* name) override {
    return timed("other", [&] { return inner_.writable(directory, name); });
  }
  disk::Answer<disk::Fd> openFile(disk::Fd directory, const char* name,
                                  disk::Access access) override {
    return timed("open", [&] { return inner_.openFile(directory, name, access); });
  }
  disk::Refusal createFile(disk::Fd directory, const char* name) override {
    return timed("other", [&] { return inner_.createFile(directory, name); });
  }
  disk::Answer<std::uint64_t> linkCount(disk::Fd file) override {
    return timed("other", [&] { return inner_.linkCount(file); });
  }
  disk::Answer<std::int64_t> length(disk::Fd file) override {
    return timed("other", [&] { return inner_.length(file); });
  }
  disk::Answer<std::vector<disk::DataRange>> dataRanges(disk::Fd file, std::int64_t size) override {
    return timed("data ranges", [&] { return inner_.dataRanges(file, size); });
  }
  // A whole batch is one call: eight requests handed over together add 1 to calls, not 8.
  std::size_t writeBatch(disk::Fd file, std::span<const disk::WriteRequest> requests,
                         std::span<disk::WriteResult> results) override {
    return timed("writes", [&] { return inner_.writeBatch(file, requests, results); });
  }
  disk::Refusal sync(disk::Fd file) override {
    return timed("data sync", [&] { return inner_.sync(file); });
  }
  disk::Answer<disk::ReadBack> readBack(disk::Fd file, std::int64_t size) override {
    return timed("read back", [&] { return inner_.readBack(file, size); });
  }
  disk::Refusal syncDirectory(disk::Fd directory) override {
    return timed("directory syncs", [&] { return inner_.syncDirectory(directory); });
  }
  disk::Refusal close(disk::Fd fd) override {
    return timed("close", [&] { return inner_.close(fd); });
  }
  disk::Refusal rename(disk::Fd fromDirectory, const char* from, disk::Fd toDirectory,
                       const char* to) override {
    return timed("rename", [&] { return inner_.rename(fromDirectory, from, toDirectory, to); });
  }
  disk::Refusal removeFile(disk::Fd directory, const char* name) override {
    return timed("delete", [&] { return inner_.removeFile(directory, name); });
  }
  disk::Answer<std::optional<std::uint64_t>> generation(disk::Fd file) override {
    return timed("other", [&] { return inner_.generation(file); });
  }
  disk::Answer<disk::Fd> duplicate(disk::Fd file) override {
    return timed("other", [&] { return inner_.duplicate(file); });
  }
  // The three lease methods share a label: a takeLease of 0.2 s and a releaseLease of 0.1 s leave
  // calls at 2 and seconds at 0.3.
  disk::Answer<disk::Lease> takeLease(disk::Fd file) override {
    return timed("lease", [&] { return inner_.takeLease(file); });
  }
  disk::Answer<disk::Lease> leaseNow(disk::Fd file) override {
    return timed("lease", [&] { return inner_.leaseNow(file); });
  }
  disk::Refusal releaseLease(disk::Fd file) override {
    return timed("lease", [&] { return inner_.releaseLease(file); });
  }
  disk::Answer<std::string> pathOf(disk::Fd directory) override {
    return timed("other", [&] { return inner_.pathOf(directory); });
  }
  disk::Answer<std::optional<std::vector<disk::PhysicalExtent>>> physicalMap(
      disk::Fd file, std::int64_t size) override {
    return timed("physical map", [&] { return inner_.physicalMap(file, size); });
  }

  disk::HostIo& inner_;
  // Has no lock, so calls through one object must not overlap, nor may spent() be read during one.
  std::map<std::string, Spent> spent_;
};

}  // namespace fp::bench
