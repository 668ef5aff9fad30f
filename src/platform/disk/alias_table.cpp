/*
 * Keeps the host names of a directory and the short names given to them in one append-only list of
 * entries, found through two hash indexes that hold entry numbers. A listing goes through update,
 * which marks known names present and adds new ones; claim adds or revives a single name between
 * listings. Both grow the list through add, which fills entries and indexes together. A file's
 * going only clears a flag, so its short name stays taken. Adding may move the entries, so
 * pointers and references to them hold only until the next add.
 */
#include "platform/disk/alias_table.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/codepage/cp850.h"
#include "platform/codepage/upper_case.h"
#include "platform/disk/short_name.h"

namespace fp::disk {
namespace {

// Can't be stored as an entry number: a slot holds the number plus one, which would wrap to 0, the
// mark of an empty slot.
constexpr std::uint32_t kNone = UINT32_MAX;

std::size_t hashOf(std::string_view key) {
  return std::hash<std::string_view>{}(key);
}

}  // namespace

template <class KeyOf>
std::uint32_t AliasTable::Index::find(std::string_view key, KeyOf keyOf) const {
  // Before the first insert there are no slots, and the mask below would wrap.
  if (slots_.empty()) return kNone;
  const std::size_t mask = slots_.size() - 1;
  // Linear probing. It ends because insert leaves at least half of the slots empty, and since
  // nothing is ever removed, an empty slot proves that the key is absent.
  for (std::size_t at = hashOf(key) & mask;; at = (at + 1) & mask) {
    const std::uint32_t slot = slots_[at];
    if (slot == 0) return kNone;
    if (keyOf(slot - 1) == key) return slot - 1;
  }
}

// Doesn't look for an equal key, so callers check with find first. `keyOf` is asked only for
// entries already in the index, when they are rehashed.
template <class KeyOf>
void AliasTable::Index::insert(std::uint32_t entry, std::string_view key, KeyOf keyOf) {
  // The size starts at 16 and doubles, staying a power of two as the mask needs: the ninth insert
  // finds (8 + 1) * 2 = 18 > 16 and grows to 32.
  if ((used_ + 1) * 2 > slots_.size()) {
    std::vector<std::uint32_t> old(std::max<std::size_t>(16, slots_.size() * 2), 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t slot : old) {
      if (slot == 0) continue;
      std::size_t at = hashOf(keyOf(slot - 1)) & mask;
      while (slots_[at] != 0) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hashOf(key) & mask;
  while (slots_[at] != 0) at = (at + 1) & mask;
  slots_[at] = entry + 1;
  ++used_;
}

std::uint32_t AliasTable::findShortNumber(std::string_view name) const {
  return byShort_.find(name, [this](std::uint32_t n) { return shortName(entries_[n]); });
}

std::uint32_t AliasTable::findHostNumber(std::string_view name) const {
  return byHost_.find(name, [this](std::uint32_t n) { return hostName(entries_[n]); });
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

// Whether a host name, upper-cased in code page 850, is `upperName`. A code page 850 character
// takes one to three bytes of UTF-8, which rules most names out before any decoding, and an
// ASCII prefix is compared byte by byte, which rules out most of the rest at their first
// letters; only a name that gets past its ASCII part is decoded in full.
bool equalsIgnoringCase(std::string_view hostName, std::string_view upperName) {
  // For an `upperName` of 3 codes, only host names of 3 to 9 bytes go on.
  if (hostName.size() < upperName.size() || hostName.size() > 3 * upperName.size()) return false;
  std::size_t at = 0;
  for (; at < hostName.size() && at < upperName.size(); ++at) {
    const auto byte = static_cast<std::uint8_t>(hostName[at]);
    if (byte >= 0x80) break;
    if (upperCase(byte) != static_cast<std::uint8_t>(upperName[at])) return false;
  }
  // With the host name used up, all ASCII, the two match only if `upperName` ends here too.
  // Otherwise `at` is the same place in both, since each ASCII byte is one code.
  if (at == hostName.size()) return at == upperName.size();
  auto text = cp850::fromUtf8(hostName.substr(at));
  return text && upperCase(*text) == upperName.substr(at);
}

// The first of NUL-terminated names, one after another, that `matches` accepts.
template <class Matches>
std::optional<std::string_view> firstName(const std::string& names, Matches matches) {
  for (std::size_t at = 0; at < names.size();) {
    // Reads up to the NUL. The view points into `names`, so what findOther returns lasts only
    // until the next update clears them.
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
    if (!equalsIgnoringCase(hostName(entry), upperName)) continue;
    // Counting goes on after the first match, so that the caller can tell a unique name from an
    // ambiguous one.
    if (count++ == 0) match = &entry;
  }
  return count;
}

std::size_t AliasTable::countPresentIgnoringCase(std::string_view upperName) const {
  std::size_t count = 0;
  for (const Entry& entry : entries_) {
    if (entry.present && equalsIgnoringCase(hostName(entry), upperName)) ++count;
  }
  return count;
}

std::optional<std::string_view> AliasTable::findOther(std::string_view host) const {
  return firstName(otherNames_, [&](std::string_view name) { return name == host; });
}

std::optional<std::string_view> AliasTable::findOtherIgnoringCase(
    std::string_view upperName) const {
  return firstName(otherNames_,
                   [&](std::string_view name) { return equalsIgnoringCase(name, upperName); });
}

std::uint32_t AliasTable::add(std::string_view host, EntryKind kind, std::string_view shortText) {
  Entry entry{};
  entry.hostOffset = static_cast<std::uint32_t>(hostNames_.size());
  entry.hostLength = static_cast<std::uint16_t>(host.size());
  entry.kind = kind;
  entry.present = true;
  // An 8.3 name has at most 8 + 1 + 3 = 12 bytes, the size of the field.
  entry.shortLength = static_cast<std::uint8_t>(std::min(shortText.size(), sizeof entry.shortName));
  std::memcpy(entry.shortName, shortText.data(), entry.shortLength);
  hostNames_.append(host);
  hostNames_.push_back('\0');
  const auto number = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back(entry);
  byHost_.insert(number, host, [this](std::uint32_t n) { return hostName(entries_[n]); });
  // The key is the short name as stored, not `shortText`, so that the index agrees with what later
  // lookups compare.
  byShort_.insert(number, shortName(entries_[number]),
                  [this](std::uint32_t n) { return shortName(entries_[n]); });
  return number;
}

std::string AliasTable::nextAlias(std::string_view host) {
  const AliasBasis basis = aliasBasis(host);
  std::uint32_t& next = nextNumber_[hashOf(basis.base + "." + basis.extension)];
  // A new basis starts with 0 in the map, hence the 1. The number must still be looked up, as a
  // file's own name may look like an alias: if number 1 is taken that way, 2 is given and 3
  // remembered.
  for (std::uint32_t number = std::max<std::uint32_t>(next, 1);; ++number) {
    std::string alias = aliasName(basis, number);
    if (findShortNumber(alias) == kNone) {
      next = number + 1;
      return alias;
    }
  }
}

void AliasTable::update(const HostListing& listing) {
  scanned_ = true;
  // Entries not met again in the listing stay marked as gone, but keep their numbers and short
  // names.
  for (Entry& entry : entries_) entry.present = false;
  otherNames_.clear();

  std::vector<const HostListing::Entry*> fresh;
  for (const auto& item : listing.entries) {
    if (item.kind == EntryKind::other) {
      otherNames_.append(listing.name(item));
      otherNames_.push_back('\0');
      continue;
    }
    const auto n = findHostNumber(listing.name(item));
    if (n == kNone) {
      fresh.push_back(&item);
    } else {
      entries_[n].present = true;
      entries_[n].kind = item.kind;
    }
  }
  // Byte order makes the short names independent of the order in which the host lists the
  // directory.
  std::sort(fresh.begin(), fresh.end(),
            [&](const auto* a, const auto* b) { return listing.name(*a) < listing.name(*b); });

  // Names that show as themselves first, so that no alias can take a name that one of them
  // would show; among names that upper-case alike, the one already in upper case wins.
  std::vector<bool> named(fresh.size(), false);
  std::vector<std::optional<std::string>> natural(fresh.size());
  for (std::size_t i = 0; i < fresh.size(); ++i)
    natural[i] = naturalShortName(listing.name(*fresh[i]));
  // With README and Readme both new, the first pass gives README its own name; the second finds it
  // taken, and Readme is left for an alias.
  for (bool alreadyUpper : {true, false}) {
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      if (named[i] || !natural[i]) continue;
      const auto host = listing.name(*fresh[i]);
      if ((cp850::toUtf8(*natural[i]) == host) != alreadyUpper) continue;
      if (findShortNumber(*natural[i]) != kNone || findHostNumber(host) != kNone) continue;
      add(host, fresh[i]->kind, *natural[i]);
      named[i] = true;
    }
  }
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    if (named[i]) continue;
    const auto host = listing.name(*fresh[i]);
    // Catches a name listed twice, which is in `fresh` twice but must have one entry.
    if (findHostNumber(host) != kNone) continue;
    add(host, fresh[i]->kind, nextAlias(host));
  }
}

const AliasTable::Entry& AliasTable::claim(std::string_view shortText, std::string_view host,
                                           EntryKind kind) {
  auto n = findHostNumber(host);
  if (n == kNone) {
    // A host name already known skips this and keeps its old short name, whatever was asked for. A
    // short name whose file has gone still counts as taken.
    n = add(host, kind,
            !shortText.empty() && findShortNumber(shortText) == kNone ? std::string(shortText)
                                                                      : nextAlias(host));
  }
  entries_[n].present = true;
  entries_[n].kind = kind;
  return entries_[n];
}

void AliasTable::markGone(std::string_view host) {
  if (auto n = findHostNumber(host); n != kNone) entries_[n].present = false;
}

}  // namespace fp::disk
