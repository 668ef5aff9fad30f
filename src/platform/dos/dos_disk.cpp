#include "platform/dos/dos_disk.h"

#include <algorithm>
#include <utility>

#include "platform/codepage/upper_case.h"
#include "platform/host/host_path.h"

namespace fp::disk {
namespace {

// One step down a walk: the directory `hostName` below `parent`, opened through the parent's
// descriptor and shown in DOS paths by `shortName`.
Answer<DosDirectory> openChild(HostIo& io, const DosDirectory& parent, const std::string& hostName,
                               std::string_view shortName) {
  auto fd = io.openDirectory(parent.fd.get(), hostName.c_str());
  if (!fd.ok()) return refused<DosDirectory>(fd.refusal);
  DosDirectory child;
  child.fd = DirectoryFd(io, fd.value);
  child.drive = parent.drive;
  child.hostPath = joinHostPath(parent.hostPath, hostName);
  child.dosPath = joinDosPath(parent.dosPath, shortName);
  return {Refusal::none, std::move(child)};
}

DosName nameOf(const AliasTable& table, const AliasTable::Entry& entry) {
  return DosName{std::string(AliasTable::shortName(entry)), std::string(table.hostName(entry)),
                 true, entry.present, entry.kind};
}

}  // namespace

Answer<DosDirectory> DosDisk::openRoot(char drive) {
  auto fd = drives_.openRoot(drive);
  if (!fd.ok()) return refused<DosDirectory>(fd.refusal);
  DosDirectory root;
  root.fd = DirectoryFd(io_, fd.value);
  root.drive = drive;
  root.hostPath = drives_.find(drive)->spec.root;
  root.dosPath = std::string{drive, ':', '\\'};
  return {Refusal::none, std::move(root)};
}

Answer<DosDirectory> DosDisk::openDirectory(char drive, std::span<const NamePart> parts) {
  auto current = openRoot(drive);
  if (!current.ok()) return current;
  for (const NamePart& part : parts) {
    auto name = resolve(current.value, part);
    if (!name.ok()) return refused<DosDirectory>(name.refusal);
    if (!name.value.known || name.value.kind != EntryKind::directory) {
      return refused<DosDirectory>(Refusal::pathNotFound);
    }
    auto child = openChild(io_, current.value, name.value.hostName, name.value.shortName);
    // A directory the table knows that has gone since is a path that is not found.
    if (child.refusal == Refusal::notFound) return refused<DosDirectory>(Refusal::pathNotFound);
    if (!child.ok()) return child;
    current.value = std::move(child.value);
  }
  return current;
}

Refusal DosDisk::rescan(DosDirectory& directory, std::function<void(std::size_t)> progress) {
  HostListing listing;
  listing.progress = std::move(progress);
  if (auto refusal = io_.readDirectory(directory.fd.get(), listing); refusal != Refusal::none) {
    return refusal;
  }
  tableOf(directory.hostPath).update(std::move(listing));
  return Refusal::none;
}

Answer<DosName> DosDisk::find(DosDirectory& directory, const NamePart& part) {
  auto name = resolve(directory, part);
  // Named in full, a link, FIFO, socket or device is there but is never a file of the system.
  if (name.ok() && name.value.kind == EntryKind::other) return refused<DosName>(Refusal::access);
  return name;
}

Answer<DosName> DosDisk::resolve(DosDirectory& directory, const NamePart& part) {
  AliasTable& table = tableOf(directory.hostPath);
  bool fresh = false;
  if (!table.scanned()) {
    if (auto refusal = rescan(directory); refusal != Refusal::none)
      return refused<DosName>(refusal);
    fresh = true;
  }
  // The host names that read as the typed text: in the locale's set of one byte a character,
  // and in UTF-8 (one of them where both are the same).
  const cp850::NameCharset& names = drives_.names();
  const std::string spelling = names.spelling(part.typed);
  const std::optional<std::string> otherSpelling = names.otherSpelling(part.typed);
  const std::string upper = upperCase(part.typed);
  const auto other = [&](std::string_view hostName) {
    return Answer<DosName>{Refusal::none,
                           DosName{"", std::string(hostName), true, true, EntryKind::other}};
  };
  // The entry of the host name spelt like the typed text: where both spellings are host names,
  // the text names neither exactly (they are twins to the DOS view).
  const auto exactly = [&]() -> const AliasTable::Entry* {
    const AliasTable::Entry* entry = table.findHost(spelling);
    const AliasTable::Entry* second = otherSpelling ? table.findHost(*otherSpelling) : nullptr;
    if (entry != nullptr && second != nullptr) return nullptr;
    return entry != nullptr ? entry : second;
  };
  for (;;) {
    // A name the table has shown keeps its meaning, also against a host name spelt like it;
    // then the host name byte for byte. Either may lead to a file that has gone, and then to
    // nothing: never on to a twin of another case.
    const AliasTable::Entry* entry = table.findShort(part.typed);
    if (entry == nullptr) entry = exactly();
    if (entry != nullptr) return {Refusal::none, nameOf(table, *entry)};
    if (auto name = table.findOther(spelling)) return other(*name);
    if (otherSpelling)
      if (auto name = table.findOther(*otherSpelling)) return other(*name);
    if (!fresh) {
      // Made since the listing: the exact name must win over a twin the table knows.
      const auto made = [&](const std::string& hostName) {
        return io_.lookup(directory.fd.get(), hostName.c_str()).refusal != Refusal::notFound;
      };
      if (made(spelling) || (otherSpelling && made(*otherSpelling))) {
        if (auto refusal = rescan(directory); refusal != Refusal::none)
          return refused<DosName>(refusal);
        fresh = true;
        continue;
      }
    }
    // Ignoring case only where that names one host name, counting those that have gone: of
    // twins, wiping one must not let the same typed name lead to the other next time.
    const auto otherName = table.findOtherIgnoringCase(upper);
    const std::size_t matches = table.findHostIgnoringCase(upper, entry) + (otherName ? 1 : 0);
    if (matches == 1)
      return entry != nullptr ? Answer<DosName>{Refusal::none, nameOf(table, *entry)}
                              : other(*otherName);
    entry = part.fits ? table.findShort(upper) : nullptr;
    if (entry != nullptr) return {Refusal::none, nameOf(table, *entry)};
    if (matches > 1) break;  // twins, and none of them named: nothing
    if (fresh) break;
    if (auto refusal = rescan(directory); refusal != Refusal::none)
      return refused<DosName>(refusal);
    fresh = true;
  }
  // Nothing of that name. A short name would be created as the rules write it; a longer one is
  // never cut (its cut may name another file) and would be created in full.
  if (part.fits) {
    return {Refusal::none,
            DosName{part.cut, names.spelling(part.cut), false, false, EntryKind::file}};
  }
  return {Refusal::none, DosName{"", spelling, false, false, EntryKind::file}};
}

std::string DosDisk::claim(DosDirectory& directory, std::string_view shortName,
                           std::string_view hostName) {
  const auto& entry = tableOf(directory.hostPath).claim(shortName, hostName, EntryKind::file);
  return std::string(AliasTable::shortName(entry));
}

void DosDisk::markGone(DosDirectory& directory, std::string_view hostName) {
  tableOf(directory.hostPath).markGone(hostName);
}

Answer<std::vector<DosName>> DosDisk::matchingFiles(DosDirectory& directory,
                                                    const NamePattern& pattern, bool withHidden) {
  if (auto refusal = rescan(directory); refusal != Refusal::none) {
    return refused<std::vector<DosName>>(refusal);
  }
  const AliasTable& table = tableOf(directory.hostPath);
  std::vector<DosName> names;
  table.forEachPresent([&](const AliasTable::Entry& entry) {
    if (entry.kind != EntryKind::file) return;
    if (!withHidden && table.hostName(entry).front() == '.') return;
    if (pattern.matches(AliasTable::shortName(entry))) names.push_back(nameOf(table, entry));
  });
  std::sort(names.begin(), names.end(),
            [](const DosName& a, const DosName& b) { return a.shortName < b.shortName; });
  return {Refusal::none, std::move(names)};
}

Answer<DirectoryEntries> DosDisk::list(DosDirectory& directory,
                                       const std::function<void(std::size_t)>& progress) {
  if (auto refusal = rescan(directory, progress); refusal != Refusal::none) {
    return refused<DirectoryEntries>(refusal);
  }
  const AliasTable& table = tableOf(directory.hostPath);
  if (progress) progress(table.size());
  DirectoryEntries entries;
  entries.table_ = &table;
  entries.order_ = table.presentInShortNameOrder();
  entries.io_ = &io_;
  entries.directory_ = directory.fd.get();
  return {Refusal::none, std::move(entries)};
}

std::vector<std::string> DirectoryEntries::subdirectories() const {
  std::vector<std::string> names;
  for (std::uint32_t n : order_) {
    const AliasTable::Entry& entry = table_->entry(n);
    if (entry.present && entry.kind == EntryKind::directory)
      names.emplace_back(AliasTable::shortName(entry));
  }
  return names;
}

std::vector<std::string> DirectoryEntries::files(const NamePattern& pattern) const {
  return files(pattern, {.askReadOnly = false, .lists = {}});
}

std::vector<std::string> DirectoryEntries::files(const NamePattern& pattern,
                                                 const AttributeFilter& filter) const {
  // Counted first, so that a list of a million names is made once at its size.
  std::vector<bool> listed(order_.size());
  std::size_t count = 0;
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const AliasTable::Entry& entry = table_->entry(order_[i]);
    if (!entry.present || entry.kind != EntryKind::file ||
        !pattern.matches(AliasTable::shortName(entry)))
      continue;
    const std::string_view hostName = table_->hostName(entry);
    FileAttributes attributes{.hidden = hostName.front() == '.'};
    if (filter.askReadOnly && io_ != nullptr) {
      const auto writable = io_->writable(directory_, std::string(hostName).c_str());
      attributes.readOnly = writable.ok() && !writable.value;
    }
    listed[i] = filter.lists ? filter.lists(attributes) : !attributes.hidden;
    count += listed[i];
  }
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < order_.size(); ++i)
    if (listed[i]) names.emplace_back(AliasTable::shortName(table_->entry(order_[i])));
  return names;
}

Answer<std::vector<std::string>> DosDisk::fileNames(DosDirectory& directory,
                                                    const NamePattern& pattern) {
  auto entries = list(directory);
  if (!entries.ok()) return refused<std::vector<std::string>>(entries.refusal);
  return {Refusal::none, entries.value.files(pattern)};
}

Answer<std::vector<std::string>> DosDisk::subdirectories(DosDirectory& directory) {
  auto entries = list(directory);
  if (!entries.ok()) return refused<std::vector<std::string>>(entries.refusal);
  return {Refusal::none, entries.value.subdirectories()};
}

bool DosDisk::hasCaseTwin(const std::string& directoryHostPath, std::string_view hostName) const {
  const auto table = tables_.find(directoryHostPath);
  if (table == tables_.end()) return false;
  // A name the code page cannot show has an alias of its own, which no twin shares.
  const auto shown = drives_.names().read(hostName);
  return shown && table->second.countPresentIgnoringCase(upperCase(*shown)) > 1;
}

std::string DosDisk::currentDirectory(char drive) {
  if (drive != kCurrentDrive) return std::string{drive, ':', '\\'};
  if (cDirectory_.empty()) cDirectory_ = workingDirectoryAsDosPath();
  return cDirectory_;
}

std::string DosDisk::workingDirectoryAsDosPath() {
  std::string root{kCurrentDrive, ':', '\\'};
  const std::string& cwd = drives_.workingDirectory();
  if (cwd.empty()) return root;
  auto current = directoryAt(kCurrentDrive, cwd);
  if (!current.ok()) return root;
  return current.value.dosPath.size() <= kDosPathLimit ? current.value.dosPath : root;
}

Answer<DosDirectory> DosDisk::directoryAt(char drive, std::string_view hostPath) {
  const Drive* found = drives_.find(drive);
  if (found == nullptr) return refused<DosDirectory>(Refusal::unknownUnit);
  std::string base = found->spec.root;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string_view rest = hostPath;
  if (base != "/") {
    if (!rest.starts_with(base) || (rest.size() > base.size() && rest[base.size()] != '/')) {
      return refused<DosDirectory>(Refusal::pathNotFound);
    }
    rest.remove_prefix(base.size());
  }
  auto current = openRoot(drive);
  if (!current.ok()) return current;
  while (!rest.empty()) {
    const auto start = rest.find_first_not_of('/');
    if (start == rest.npos) break;
    rest.remove_prefix(start);
    const std::string hostName(rest.substr(0, rest.find('/')));
    rest.remove_prefix(hostName.size());
    if (const Refusal refusal = rescan(current.value); refusal != Refusal::none)
      return refused<DosDirectory>(refusal);
    const AliasTable& table = tableOf(current.value.hostPath);
    const AliasTable::Entry* entry = table.findHost(hostName);
    if (entry == nullptr || entry->kind != EntryKind::directory)
      return refused<DosDirectory>(Refusal::pathNotFound);
    auto child = openChild(io_, current.value, hostName, AliasTable::shortName(*entry));
    if (!child.ok()) return child;
    current.value = std::move(child.value);
  }
  return current;
}

}  // namespace fp::disk
