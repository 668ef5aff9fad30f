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

#include "platform/codepage/name_charset.h"
#include "platform/dos/short_name.h"
#include "platform/host/host_io.h"

namespace fp::disk {

class AliasTable {
 public:
  // The host names are read in `names`, which must outlive the table.
  explicit AliasTable(const cp850::NameCharset& names = kUtf8) : names_(&names) {}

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
  // can be refused rather than not found. The first listing's block of names becomes the
  // table's own, which keeps a large directory's names in memory once.
  void update(HostListing listing);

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

  const Entry& entry(std::uint32_t number) const { return entries_[number]; }
  // The present regular files and directories, as entry numbers in ascending byte order of
  // their short names.
  std::vector<std::uint32_t> presentInShortNameOrder() const;

  template <class Visit>
  void forEachPresent(Visit&& visit) const {
    for (const Entry& entry : entries_) {
      if (entry.present) visit(entry);
    }
  }

 private:
  // An open-addressing index of entry numbers, hashed by host name or by short name. Adding a
  // name looks it up in the same probe: a new name costs one look-up per index.
  class Index {
   public:
    template <class KeyOf>
    std::uint32_t find(std::string_view key, KeyOf keyOf) const;
    // Adds `entry` under `key` unless an entry has that key already: answers that entry, or
    // kNone once `entry` is in.
    template <class KeyOf>
    std::uint32_t findOrAdd(std::uint32_t entry, std::string_view key, KeyOf keyOf);
    // Makes room for `entries` in all without growing again.
    template <class KeyOf>
    void reserve(std::size_t entries, KeyOf keyOf);

   private:
    template <class KeyOf>
    void rehash(std::size_t slots, KeyOf keyOf);

    std::vector<std::uint64_t> slots_;
    std::size_t used_ = 0;
  };

  // Takes a short name for the next entry: false when an entry has it already.
  bool takeShort(std::string_view shortName);
  // Appends the entry whose short name takeShort has just taken; its host name is appended to
  // the block of names unless `hostOffset` says where the block holds it already.
  void append(std::string_view hostName, EntryKind kind, std::string_view shortName,
              std::uint32_t hostOffset = kAppendName);
  std::string nextAlias(std::string_view hostName);
  std::uint32_t findShortNumber(std::string_view shortName) const;
  std::uint32_t findHostNumber(std::string_view hostName) const;
  // Brings the index by host name up to the entries there are.
  void indexHostNames() const;
  // The keys by which the two indexes find their entries.
  auto hostKey() const {
    return [this](std::uint32_t n) { return hostName(entries_[n]); };
  }
  auto shortKey() const {
    return [this](std::uint32_t n) { return shortName(entries_[n]); };
  }

  static constexpr std::uint32_t kAppendName = UINT32_MAX;
  static const cp850::NameCharset kUtf8;

  const cp850::NameCharset* names_;
  std::string hostNames_;  // every host name, each followed by a NUL
  std::vector<Entry> entries_;
  // The index by host name takes the entries added since it was last asked when it is asked
  // next, not as they come: a directory's first listing looks no host name up, so its names
  // are shown before they are indexed.
  mutable Index byHost_;
  mutable std::uint32_t hostNamesIndexed_ = 0;
  Index byShort_;
  // The lowest number that may still be free, per group of aliases of one width that are the
  // same strings (bases that agree up to the cut, with their extension), by a hash of the group
  // (which keeps the table small; groups that share a hash share a count, which only skips
  // numbers). Aliases are never given back, so every number below a group's count is taken:
  // counting on from it finds the lowest free number in one look-up where nothing else took it,
  // however many bases share the group.
  std::unordered_map<std::uint64_t, std::uint32_t> nextNumber_;
  // The basis of the last alias given and the width of its number.
  AliasBasis lastBasis_;
  std::size_t lastWidth_ = 1;
  // The names of the last listing's links, FIFOs, sockets and devices, each followed by a NUL.
  std::string otherNames_;
  bool scanned_ = false;
};

}  // namespace fp::disk
