#include "platform/dos/alias_table.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/codepage/upper_case.h"
#include "platform/dos/short_name.h"

namespace fp::disk {
namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

std::size_t hashOf(std::string_view key) {
  return std::hash<std::string_view>{}(key);
}

// A slot holds an entry number + 1 (0 is empty) and, above it, the high half of its key's hash,
// so that a probe compares the key itself only where the hashes agree: a probe seldom reaches
// into the entries.
std::uint64_t slotOf(std::uint32_t entry, std::size_t hash) {
  return std::uint64_t{hash} >> 32 << 32 | (entry + 1);
}
std::uint32_t entryOf(std::uint64_t slot) {
  return static_cast<std::uint32_t>(slot) - 1;
}
bool sameTag(std::uint64_t slot, std::size_t hash) {
  return slot >> 32 == std::uint64_t{hash} >> 32;
}

// Filled to at most seven tenths: probes stay short and the table small.
bool roomFor(std::size_t entries, std::size_t slots) {
  return entries * 10 <= slots * 7;
}

}  // namespace

const cp850::NameCharset AliasTable::kUtf8{};

template <class KeyOf>
std::uint32_t AliasTable::Index::find(std::string_view key, KeyOf keyOf) const {
  if (slots_.empty()) return kNone;
  const std::size_t hash = hashOf(key);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const std::uint64_t slot = slots_[at];
    if (slot == 0) return kNone;
    if (sameTag(slot, hash) && keyOf(entryOf(slot)) == key) return entryOf(slot);
  }
}

template <class KeyOf>
void AliasTable::Index::rehash(std::size_t slots, KeyOf keyOf) {
  std::vector<std::uint64_t> old(slots, 0);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (std::uint64_t slot : old) {
    if (slot == 0) continue;
    std::size_t at = hashOf(keyOf(entryOf(slot))) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

template <class KeyOf>
void AliasTable::Index::reserve(std::size_t entries, KeyOf keyOf) {
  std::size_t slots = std::max<std::size_t>(16, slots_.size());
  while (!roomFor(entries, slots)) slots *= 2;
  if (slots != slots_.size()) rehash(slots, keyOf);
}

template <class KeyOf>
std::uint32_t AliasTable::Index::findOrAdd(std::uint32_t entry, std::string_view key, KeyOf keyOf) {
  if (!roomFor(used_ + 1, slots_.size())) reserve(used_ + 1, keyOf);
  const std::size_t hash = hashOf(key);
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  for (; slots_[at] != 0; at = (at + 1) & mask) {
    if (sameTag(slots_[at], hash) && keyOf(entryOf(slots_[at])) == key) return entryOf(slots_[at]);
  }
  slots_[at] = slotOf(entry, hash);
  ++used_;
  return kNone;
}

std::uint32_t AliasTable::findShortNumber(std::string_view name) const {
  return byShort_.find(name, shortKey());
}

void AliasTable::indexHostNames() const {
  if (hostNamesIndexed_ == entries_.size()) return;
  byHost_.reserve(entries_.size(), hostKey());
  for (; hostNamesIndexed_ < entries_.size(); ++hostNamesIndexed_)
    (void)byHost_.findOrAdd(hostNamesIndexed_, hostName(entries_[hostNamesIndexed_]), hostKey());
}

std::uint32_t AliasTable::findHostNumber(std::string_view name) const {
  indexHostNames();
  return byHost_.find(name, hostKey());
}

const AliasTable::Entry* AliasTable::findShort(std::string_view name) const {
  const auto n = findShortNumber(name);
  return n == kNone ? nullptr : &entries_[n];
}

const AliasTable::Entry* AliasTable::findHost(std::string_view name) const {
  const auto n = findHostNumber(name);
  return n == kNone ? nullptr : &entries_[n];
}

namespace {

// Whether a host name, read in `names` and upper-cased in code page 850, is `upperName`. A code
// page 850 character takes one to three bytes of a name, which rules most names out before any
// decoding, and an ASCII prefix is compared byte by byte, which rules out most of the rest at
// their first letters; only a name that gets past its ASCII part is decoded, and the rest of it
// reads as the whole does, since no character spans an ASCII byte.
bool equalsIgnoringCase(const cp850::NameCharset& names, std::string_view hostName,
                        std::string_view upperName) {
  if (hostName.size() < upperName.size() || hostName.size() > 3 * upperName.size()) return false;
  std::size_t at = 0;
  for (; at < hostName.size() && at < upperName.size(); ++at) {
    const auto byte = static_cast<std::uint8_t>(hostName[at]);
    if (byte >= 0x80) break;
    if (upperCase(byte) != static_cast<std::uint8_t>(upperName[at])) return false;
  }
  if (at == hostName.size()) return at == upperName.size();
  auto text = names.read(hostName.substr(at));
  return text && upperCase(*text) == upperName.substr(at);
}

// The first of NUL-terminated names, one after another, that `matches` accepts.
template <class Matches>
std::optional<std::string_view> firstName(const std::string& names, Matches matches) {
  for (std::size_t at = 0; at < names.size();) {
    const std::string_view name(names.data() + at);
    if (matches(name)) return name;
    at += name.size() + 1;
  }
  return std::nullopt;
}

}  // namespace

std::size_t AliasTable::findHostIgnoringCase(std::string_view upperName,
                                             const Entry*& match) const {
  std::size_t count = 0;
  match = nullptr;
  for (const Entry& entry : entries_) {
    if (!equalsIgnoringCase(*names_, hostName(entry), upperName)) continue;
    if (count++ == 0) match = &entry;
  }
  return count;
}

std::size_t AliasTable::countPresentIgnoringCase(std::string_view upperName) const {
  std::size_t count = 0;
  for (const Entry& entry : entries_) {
    if (entry.present && equalsIgnoringCase(*names_, hostName(entry), upperName)) ++count;
  }
  return count;
}

std::optional<std::string_view> AliasTable::findOther(std::string_view host) const {
  return firstName(otherNames_, [&](std::string_view name) { return name == host; });
}

std::optional<std::string_view> AliasTable::findOtherIgnoringCase(
    std::string_view upperName) const {
  return firstName(otherNames_, [&](std::string_view name) {
    return equalsIgnoringCase(*names_, name, upperName);
  });
}

bool AliasTable::takeShort(std::string_view shortText) {
  const auto next = static_cast<std::uint32_t>(entries_.size());
  return byShort_.findOrAdd(next, shortText, shortKey()) == kNone;
}

void AliasTable::append(std::string_view host, EntryKind kind, std::string_view shortText,
                        std::uint32_t hostOffset) {
  Entry entry{};
  if (hostOffset == kAppendName) {
    entry.hostOffset = static_cast<std::uint32_t>(hostNames_.size());
    hostNames_.append(host);
    hostNames_.push_back('\0');
  } else {
    entry.hostOffset = hostOffset;
  }
  entry.hostLength = static_cast<std::uint16_t>(host.size());
  entry.kind = kind;
  entry.present = true;
  entry.shortLength = static_cast<std::uint8_t>(std::min(shortText.size(), sizeof entry.shortName));
  std::memcpy(entry.shortName, shortText.data(), entry.shortLength);
  entries_.push_back(entry);
}

std::string AliasTable::nextAlias(std::string_view host) {
  const AliasBasis basis = aliasBasis(host, *names_);
  // Names in byte order come by basis: the widths whose numbers the last basis had used up
  // stay used up (numbers are never given back), so its next name starts at its last width.
  if (!(basis == lastBasis_)) {
    lastBasis_ = basis;
    lastWidth_ = 1;
  }
  std::uint64_t first = 1;
  for (std::size_t width = 1; width < lastWidth_; ++width) first *= 10;
  for (std::size_t width = lastWidth_; width <= 10; ++width, first *= 10) {
    lastWidth_ = width;
    const std::uint64_t last = std::min<std::uint64_t>(first * 10 - 1, UINT32_MAX);
    // The bases whose aliases of this width are the same strings: those that agree up to the
    // cut that makes room for the tail.
    std::string group = basis.base.substr(0, width + 1 >= 8 ? 0 : 8 - (width + 1));
    group += '\1';
    group += basis.extension;
    group += static_cast<char>('0' + width);
    std::uint32_t& next = nextNumber_[hashOf(group)];
    for (std::uint64_t number = std::max<std::uint64_t>(next, first); number <= last; ++number) {
      std::string alias = aliasName(basis, static_cast<std::uint32_t>(number));
      const bool free = takeShort(alias);
      next = static_cast<std::uint32_t>(std::min<std::uint64_t>(number + 1, UINT32_MAX));
      if (free) return alias;
    }
  }
  throw std::length_error("no alias left for " + std::string(host));
}

namespace {

// Eight bytes of a name from `offset` as a number that orders like the bytes (a name that ends
// before them padded with zeros, which no name holds).
std::uint64_t bytesAt(std::string_view name, std::size_t offset) {
  std::uint64_t key = 0;
  for (std::size_t i = offset; i < offset + 8; ++i)
    key = key << 8 | (i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0u);
  return key;
}

// A new name of a listing, on its way to its short name; small, and with where its name lies,
// so that a sort of a million of them stays in the cache and reaches the name itself at once.
struct FreshName {
  std::uint64_t key;     // eight of its bytes, for the sort
  std::uint32_t offset;  // of its name in the listing's block of names
  std::uint16_t length;
  EntryKind kind;
  enum Shows : std::uint8_t {
    kAlias,
    kItselfInUpperCase,
    kItselfUpperCased,
    kListedBefore,  // the listing holds the name twice: this one is not a name of its own
  } shows;
};
static_assert(sizeof(FreshName) == 16);

// Sorts names by their keys. Many names go by their keys' digits, eleven bits at a time (a stable
// radix sort, a few passes over them where a comparison sort would take seventeen rounds of
// comparisons for 100,000 names); `scratch` is its room.
void sortByKey(std::span<FreshName> names, std::vector<FreshName>& scratch) {
  if (names.size() < 1024) {
    std::sort(names.begin(), names.end(),
              [](const FreshName& a, const FreshName& b) { return a.key < b.key; });
    return;
  }
  constexpr int kBits = 11;
  constexpr std::uint64_t kMask = (1u << kBits) - 1;
  scratch.resize(std::max(scratch.size(), names.size()));
  std::span<FreshName> from = names;
  std::span<FreshName> to(scratch.data(), names.size());
  std::vector<std::uint32_t> start(kMask + 1);
  for (int shift = 0; shift < 64; shift += kBits) {
    std::fill(start.begin(), start.end(), 0);
    for (const FreshName& f : from) ++start[f.key >> shift & kMask];
    // A digit that all names share orders nothing.
    if (start[from.front().key >> shift & kMask] == from.size()) continue;
    std::uint32_t at = 0;
    for (std::uint32_t& s : start) at += std::exchange(s, at);
    for (const FreshName& f : from) to[start[f.key >> shift & kMask]++] = f;
    std::swap(from, to);
  }
  if (from.data() != names.data()) std::copy(from.begin(), from.end(), names.begin());
}

// Sorts names in the byte order of their names eight bytes at a time: by a number that holds
// their first eight bytes, then each run that agrees on them by the next eight, and so on, so
// that no comparison reads the names themselves (a directory's names often share long
// beginnings). Marks a name that the listing holds twice.
template <class NameOf>
void sortByBytes(std::span<FreshName> names, std::size_t offset, const NameOf& nameOf,
                 std::vector<FreshName>& scratch) {
  for (FreshName& f : names) f.key = bytesAt(nameOf(f), offset);
  // Names that all share these eight bytes (the words a camera or a log rotation puts before
  // each number) need no sort by them.
  const auto differs = [&](const FreshName& f) { return f.key != names.front().key; };
  if (std::any_of(names.begin(), names.end(), differs)) sortByKey(names, scratch);
  for (std::size_t run = 0; run < names.size();) {
    std::size_t end = run + 1;
    while (end < names.size() && names[end].key == names[run].key) ++end;
    const auto same = names.subspan(run, end - run);
    if (same.size() > 1) {
      const bool goesOn = std::any_of(same.begin(), same.end(), [&](const FreshName& f) {
        return nameOf(f).size() > offset + 8;
      });
      if (goesOn) {
        sortByBytes(same, offset + 8, nameOf, scratch);
      } else {
        for (FreshName& f : same.subspan(1)) f.shows = FreshName::kListedBefore;
      }
    }
    run = end;
  }
}

}  // namespace

void AliasTable::update(HostListing listing) {
  // A table that knows no name yet (a directory's first listing) has nothing to look up: every
  // name is new, and the listing's block of names becomes the table's.
  const bool first = entries_.empty();
  if (first) hostNames_ = std::move(listing.names);
  const std::string& names = first ? hostNames_ : listing.names;
  const auto nameOf = [&](const HostListing::Entry& item) {
    return std::string_view(names.data() + item.offset, item.length);
  };
  scanned_ = true;
  for (Entry& entry : entries_) entry.present = false;
  otherNames_.clear();

  std::vector<FreshName> fresh;
  for (const auto& item : listing.entries) {
    const std::string_view name = nameOf(item);
    if (item.kind == EntryKind::other) {
      otherNames_.append(name);
      otherNames_.push_back('\0');
      continue;
    }
    if (!first) {
      if (const auto n = findHostNumber(name); n != kNone) {
        entries_[n].present = true;
        entries_[n].kind = item.kind;
        continue;
      }
    }
    fresh.push_back({0, item.offset, item.length, item.kind, FreshName::kAlias});
  }
  const auto hostOf = [&](const FreshName& f) {
    return std::string_view(names.data() + f.offset, f.length);
  };
  // New names take their numbers in byte order of host name; a name listed twice is one name.
  std::vector<FreshName> scratch;
  sortByBytes(fresh, 0, hostOf, scratch);
  std::erase_if(fresh, [](const FreshName& f) { return f.shows == FreshName::kListedBefore; });

  const auto addFresh = [&](const FreshName& f, std::string_view shortText) {
    append(hostOf(f), f.kind, shortText, first ? f.offset : kAppendName);
  };
  if (first) entries_.reserve(fresh.size());
  byShort_.reserve(entries_.size() + fresh.size(), shortKey());

  // Which names can show as themselves: those that are short names once upper-cased.
  for (FreshName& f : fresh) {
    const auto natural = naturalShortName(hostOf(f), *names_);
    if (natural)
      f.shows = names_->read(hostOf(f)) == natural ? FreshName::kItselfInUpperCase
                                                   : FreshName::kItselfUpperCased;
  }
  // Names that show as themselves first, so that no alias can take a name that one of them
  // would show; among names that upper-case alike, the one already in upper case wins.
  for (const auto pass : {FreshName::kItselfInUpperCase, FreshName::kItselfUpperCased}) {
    for (FreshName& f : fresh) {
      if (f.shows != pass) continue;
      const std::string natural = *naturalShortName(hostOf(f), *names_);
      if (takeShort(natural)) {
        addFresh(f, natural);
      } else {
        f.shows = FreshName::kAlias;
      }
    }
  }
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    if (i % 8192 == 0 && listing.progress) listing.progress(listing.entries.size());
    if (fresh[i].shows == FreshName::kAlias) addFresh(fresh[i], nextAlias(hostOf(fresh[i])));
  }
}

const AliasTable::Entry& AliasTable::claim(std::string_view shortText, std::string_view host,
                                           EntryKind kind) {
  auto n = findHostNumber(host);
  if (n == kNone) {
    n = static_cast<std::uint32_t>(entries_.size());
    append(host, kind,
           !shortText.empty() && takeShort(shortText) ? std::string(shortText) : nextAlias(host));
  }
  entries_[n].present = true;
  entries_[n].kind = kind;
  return entries_[n];
}

void AliasTable::markGone(std::string_view host) {
  if (auto n = findHostNumber(host); n != kNone) entries_[n].present = false;
}

std::vector<std::uint32_t> AliasTable::presentInShortNameOrder() const {
  // A short name is at most twelve bytes: padded with zeros, two numbers that order like its
  // bytes, so that the sort compares numbers, never text.
  struct Key {
    std::uint64_t high;
    std::uint32_t low;
    std::uint32_t number;
  };
  std::vector<Key> keys;
  keys.reserve(entries_.size());
  for (std::uint32_t n = 0; n < entries_.size(); ++n) {
    const Entry& e = entries_[n];
    if (!e.present) continue;
    std::uint8_t bytes[12] = {};
    std::memcpy(bytes, e.shortName, e.shortLength);
    std::uint64_t high = 0;
    std::uint32_t low = 0;
    for (int i = 0; i < 8; ++i) high = high << 8 | bytes[i];
    for (int i = 8; i < 12; ++i) low = low << 8 | bytes[i];
    keys.push_back({high, low, n});
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  });
  std::vector<std::uint32_t> order;
  order.reserve(keys.size());
  for (const Key& key : keys) order.push_back(key.number);
  return order;
}

}  // namespace fp::disk
