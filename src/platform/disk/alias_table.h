#pragma once
// The short names of one host directory, sticky for the whole run.
//
// Every host name the table has seen keeps its short name: a name that is a short name once
// upper-cased shows as itself (of several that upper-case alike, the one already in upper case,
// else the first in byte order); every other name gets BASE~N.EXT with the lowest number that
// no name of the table has ever had, names taking their numbers in byte order. Nothing is ever
// renumbered and no short name is ever given to another host name, also after its file has
// gone: a short name leads to the one host name it was given to, or to nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/disk/host_io.h"

namespace fp::disk {

class AliasTable {
 public:
  struct Entry {
    std::uint32_t hostOffset;
    std::uint16_t hostLength;
    EntryKind kind;
    bool present;  // seen in the last listing (or created since)
    std::uint8_t shortLength;
    char shortName[12];
  };

  // Takes a fresh listing of the directory: names seen before are present again or gone, new
  // regular files and directories get their short names. Links, FIFOs and the like get none;
  // the table only remembers their names until the next listing, so that naming one in full
  // can be refused rather than not found.
  void update(const HostListing& listing);

  // Records a host name that the program itself just created or renamed to, with the short name
  // that was asked for (or, when that is empty or taken by another host name, an alias).
  const Entry& claim(std::string_view shortName, std::string_view hostName, EntryKind kind);
  void markGone(std::string_view hostName);

  const Entry* findShort(std::string_view shortName) const;
  const Entry* findHost(std::string_view hostName) const;
  // How many entries, present or gone, have a host name that is `upperName` once upper-cased
  // in code page 850; `match` is the first of them.
  std::size_t findHostIgnoringCase(std::string_view upperName, const Entry*& match) const;
  // How many entries of the last listing (or created since) have such a host name.
  std::size_t countPresentIgnoringCase(std::string_view upperName) const;

  // The link, FIFO, socket or device of the last listing with this host name, exactly or (in
  // the second form) upper-cased in code page 850 as `upperName`; nothing when there is none.
  std::optional<std::string_view> findOther(std::string_view hostName) const;
  std::optional<std::string_view> findOtherIgnoringCase(std::string_view upperName) const;

  bool scanned() const { return scanned_; }
  std::size_t size() const { return entries_.size(); }

  std::string_view hostName(const Entry& entry) const {
    return {hostNames_.data() + entry.hostOffset, entry.hostLength};
  }
  static std::string_view shortName(const Entry& entry) {
    return {entry.shortName, entry.shortLength};
  }

  template <class Visit>
  void forEachPresent(Visit&& visit) const {
    for (const Entry& entry : entries_) {
      if (entry.present) visit(entry);
    }
  }

 private:
  // An open-addressing index of entry numbers, hashed by host name or by short name.
  class Index {
   public:
    template <class KeyOf>
    std::uint32_t find(std::string_view key, KeyOf keyOf) const;
    template <class KeyOf>
    void insert(std::uint32_t entry, std::string_view key, KeyOf keyOf);

   private:
    std::vector<std::uint32_t> slots_;  // entry number + 1; 0 is empty
    std::size_t used_ = 0;
  };

  std::uint32_t add(std::string_view hostName, EntryKind kind, std::string_view shortName);
  std::string nextAlias(std::string_view hostName);
  std::uint32_t findShortNumber(std::string_view shortName) const;
  std::uint32_t findHostNumber(std::string_view hostName) const;

  std::string hostNames_;  // every host name, each followed by a NUL
  std::vector<Entry> entries_;
  Index byHost_;
  Index byShort_;
  // The lowest number that may still be free, per alias basis (by a hash of it, which keeps
  // the table small; bases that share a hash share a count, which only skips numbers): numbers
  // are never given back, so counting on from the last one given finds the lowest free one.
  std::unordered_map<std::uint64_t, std::uint32_t> nextNumber_;
  // The names of the last listing's links, FIFOs, sockets and devices, each followed by a NUL.
  std::string otherNames_;
  bool scanned_ = false;
};

}  // namespace fp::disk
