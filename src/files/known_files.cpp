#include "files/known_files.h"

#include <algorithm>
#include <utility>

#include "conditions/condition_numbers.h"
#include "files/file_names.h"
#include "files/operation_refusals.h"
#include "platform/codepage/upper_case.h"
#include "platform/dos/name_pattern.h"
#include "platform/host/host_path.h"

namespace fp {
namespace {

using disk::EntryKind;
using disk::Refusal;
using namespace refusals;

// A directory descriptor whose medium went away and came back answers like a drive that is
// not ready, or with a device failure.
bool isStale(Refusal refusal) {
  return refusal == Refusal::notReady || refusal == Refusal::deviceError;
}

// Whether what a name leads to is the regular file known by `identity`.
bool isTheFile(const disk::EntryStat& entry, const disk::FileIdentity& identity) {
  return entry.kind == EntryKind::file && entry.identity == identity;
}

// The host names below the drive's root of a directory found by a walk from it: its host path
// is the root's followed by one host name per part.
std::vector<std::string> hostPartsBelow(std::string_view directoryPath, std::string_view root) {
  std::vector<std::string> parts;
  std::string_view below = directoryPath;
  if (below.starts_with(root)) below.remove_prefix(root.size());
  while (!below.empty()) {
    const auto start = below.find_first_not_of('/');
    if (start == below.npos) break;
    below.remove_prefix(start);
    const auto end = below.find('/');
    parts.emplace_back(below.substr(0, end));
    below.remove_prefix(end == below.npos ? below.size() : end);
  }
  return parts;
}

// Whether each part of a DOS path is the host's name at its place but for case: a path that
// names the file without this run's aliases.
bool eachAsOnHost(disk::DosDisk& disk, const std::vector<std::string_view>& parts,
                  const std::vector<std::string>& host) {
  if (parts.size() != host.size()) return false;
  for (std::size_t i = 0; i < host.size(); ++i) {
    const auto name = disk.drives().names().read(host[i]);
    if (!name || upperCase(*name) != upperCase(parts[i])) return false;
  }
  return true;
}

// Whether the parts as typed show the file the host names so: each part is the host's name
// but for case, and none has a twin of another case beside it.
bool shownAsOnHost(disk::DosDisk& disk, std::string_view root,
                   const std::vector<std::string_view>& typed,
                   const std::vector<std::string>& host) {
  if (!eachAsOnHost(disk, typed, host)) return false;
  std::string parent(root);
  for (const std::string& name : host) {
    if (disk.hasCaseTwin(parent, name)) return false;
    parent = disk::joinHostPath(parent, name);
  }
  return true;
}

// A descriptor just opened for holding, closed again should it not come to be held: nothing was
// written through it, so closing loses nothing.
class Unheld {
 public:
  Unheld(disk::HostIo& io, disk::Fd fd) : io_(io), fd_(fd) {}
  Unheld(const Unheld&) = delete;
  Unheld& operator=(const Unheld&) = delete;
  ~Unheld() {
    if (fd_ != disk::kNoFd) (void)io_.close(fd_);
  }
  void keep() { fd_ = disk::kNoFd; }

 private:
  disk::HostIo& io_;
  disk::Fd fd_;
};

// Whether two maps of a file cover the same stretches of it, wherever those lie on the device.
bool sameStretches(const std::vector<disk::PhysicalExtent>& a,
                   const std::vector<disk::PhysicalExtent>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const disk::PhysicalExtent& x, const disk::PhysicalExtent& y) {
                      return x.offset == y.offset && x.length == y.length;
                    });
}

}  // namespace

Pin KnownFiles::pin(std::string_view name, std::string_view besideName) {
  const auto failed = [](ConditionNumber number) { return Pin{std::nullopt, number}; };
  const auto reading = [](Refusal refusal) {
    return conditionFor(refusal, kOpenForReading, kOpenForReadingOtherwise);
  };
  // As opening for reading checks it, in the same order.
  if (name.empty()) return failed(conditions::kBadFileNameOrNumber);
  disk::DosDisk& disk = files_.disk();
  std::optional<FormedName> formed;
  try {
    formed = formFileName(disk, name, false);
  } catch (const Condition& condition) {
    return failed(condition.number);
  }
  auto directory = disk.openDirectory(formed->drive, formed->directories);
  if (!directory.ok()) return failed(reading(directory.refusal));
  auto found = disk.find(directory.value, formed->file);
  if (!found.ok()) return failed(reading(found.refusal));
  disk::HostIo& io = disk.io();
  const disk::Fd dir = directory.value.fd.get();
  const std::string& hostName = found.value.hostName;
  const auto entry = io.lookup(dir, hostName.c_str());
  if (!entry.ok()) return failed(reading(entry.refusal));
  if (entry.value.kind != EntryKind::file) return failed(reading(Refusal::access));
  const auto medium = disk.drives().medium(formed->drive);
  if (!medium.ok()) return failed(reading(medium.refusal));

  PinnedTarget target;
  // The facts are for the warning alone: a host that cannot tell them leaves the defaults.
  if (auto facts = io.fileFacts(dir, hostName.c_str()); facts.ok()) {
    target.facts = facts.value;
  } else {
    target.facts.links = entry.value.links;
  }
  target.facts.identity = entry.value.identity;
  target.hostPath = disk::joinHostPath(directory.value.hostPath, hostName);

  const std::string& root = disk.drives().find(formed->drive)->spec.root;
  std::vector<std::string> hostParts = hostPartsBelow(directory.value.hostPath, root);
  hostParts.push_back(hostName);
  std::vector<std::string_view> typed;
  for (const auto& part : formed->directories) typed.push_back(part.typed);
  typed.push_back(formed->file.typed);
  target.hiddenByDosView = formed->relative || !shownAsOnHost(disk, root, typed, hostParts);

  const std::string beside(besideName);
  const auto neighbour = io.lookup(dir, beside.c_str());
  if (neighbour.ok()) {
    const disk::EntryStat& there = neighbour.value;
    const auto mayWrite =
        there.kind == EntryKind::file ? io.writable(dir, beside.c_str()) : disk::Answer<bool>{};
    target.beside =
        Neighbour{there.kind,        there.identity,       there.links,
                  there.mountPoint,  there.ownedByAnother, mayWrite.ok() && mayWrite.value,
                  hostName == beside};
  } else if (neighbour.refusal != Refusal::notFound) {
    return failed(conditionFor(neighbour.refusal, kOpenForReadingAndWriting,
                               kOpenForReadingAndWritingOtherwise));
  }

  target.file = FileInDirectory{std::make_shared<disk::DosDirectory>(std::move(directory.value)),
                                formed->drive,
                                std::move(formed->directories),
                                hostName,
                                found.value.shortName,
                                entry.value.identity,
                                std::nullopt,
                                medium.value};
  return Pin{std::move(target), 0};
}

KnownFiles::~KnownFiles() {
  for (const HeldFile& held : held_) (void)files_.disk().io().close(held.fd);
}

KnownFiles::MediumNow KnownFiles::confirmMedium(FileInDirectory& file,
                                                std::span<const RefusalCondition> table,
                                                ConditionNumber otherwise) {
  auto now = files_.disk().drives().medium(file.drive);
  raiseFor(now.refusal, table, otherwise);
  if (!disk::sameMedium(file.medium, now.value)) raiseFor(Refusal::notReady, table, otherwise);
  return followMedium(file, now.value, table, otherwise);
}

KnownFiles::MediumNow KnownFiles::followMedium(FileInDirectory& file, const disk::MediumId& now,
                                               std::span<const RefusalCondition> table,
                                               ConditionNumber otherwise) {
  if (now.device == file.medium.device) return MediumNow::same;
  // Plugged in again: the directory held from before belongs to the mount that went, and so
  // does a descriptor held of the file.
  auto again = files_.disk().openDirectory(file.drive, file.directories);
  raiseFor(again.refusal, table, otherwise);
  file.directory = std::make_shared<disk::DosDirectory>(std::move(again.value));
  if (HeldFile* held = heldOf(file)) held->onGoneMount = true;
  // A file on a file system mounted inside the drive keeps its own device.
  if (file.identity.device == file.medium.device) file.identity.device = now.device;
  file.medium = now;
  return MediumNow::cameBack;
}

template <class Operation>
auto KnownFiles::inDirectory(FileInDirectory& file, Operation operation) {
  auto answer = operation(file.directory->fd.get());
  if (!isStale(answer.refusal)) return answer;
  auto again = files_.disk().openDirectory(file.drive, file.directories);
  if (!again.ok()) return answer;
  file.directory = std::make_shared<disk::DosDirectory>(std::move(again.value));
  return operation(file.directory->fd.get());
}

disk::Answer<disk::EntryStat> KnownFiles::underName(FileInDirectory& file) {
  disk::HostIo& io = files_.disk().io();
  return inDirectory(file, [&](disk::Fd dir) { return io.lookup(dir, file.hostName.c_str()); });
}

HeldFile* KnownFiles::heldOf(const FileInDirectory& file) {
  for (HeldFile& held : held_) {
    if (held.identity == file.identity) return &held;
  }
  // Held on a mount that went: the medium came back at another device, which is all that
  // tells the file apart there (its generation is asked when it is held again).
  for (HeldFile& held : held_) {
    if (held.onGoneMount && held.identity.inode == file.identity.inode &&
        held.identity.bornNanoseconds == file.identity.bornNanoseconds)
      return &held;
  }
  return nullptr;
}

KnownFiles::Held KnownFiles::hold(FileInDirectory& file, bool blocksStayInPlace,
                                  const HeldFile* like) {
  disk::HostIo& io = files_.disk().io();
  const disk::Fd dir = file.directory->fd.get();
  const char* name = file.hostName.c_str();
  // For writing, which is what it is held for: reading too where the file allows it (the read
  // back needs it), writing alone where it does not.
  auto opened = io.openFile(dir, name, disk::Access::readWrite);
  if (opened.refusal == Refusal::access) opened = io.openFile(dir, name, disk::Access::write);
  if (opened.refusal == Refusal::sharing) return Held::openElsewhere;
  if (opened.refusal == Refusal::notFound) return Held::changed;
  raiseFor(opened.refusal, kOpenForReadingAndWriting, kOpenForReadingAndWritingOtherwise);
  Unheld unheld(io, opened.value);
  const auto refuse = [&](Refusal refusal) {
    raiseFor(refusal, kOpenForReadingAndWriting, kOpenForReadingAndWritingOtherwise);
  };

  // The name may have been given to another file between the look and the open; what counts
  // is the file behind the descriptor that the writes go through.
  const auto identity = io.identify(opened.value);
  refuse(identity.refusal);
  if (!(identity.value == file.identity)) return Held::changed;
  const auto generation = io.generation(opened.value);
  refuse(generation.refusal);
  // Known from the first open on; a file that got the inode number since has another.
  if (file.generation && generation.value && *file.generation != *generation.value)
    return Held::changed;
  if (generation.value) file.generation = generation.value;

  const auto lease = io.takeLease(opened.value);
  if (lease.refusal == Refusal::sharing) return Held::openElsewhere;
  refuse(lease.refusal);
  HeldFile held;
  held.fd = opened.value;
  held.identity = file.identity;
  held.lease = lease.value;
  if (like != nullptr) {
    // Held again on a medium that came back: what the overwrite must reach is what it was.
    held.size = like->size;
    held.blocks = like->blocks;
    held.blocksStayInPlace = like->blocksStayInPlace;
  } else {
    // Under the lease, so that no other program can change them until the delete.
    const auto size = io.length(opened.value);
    refuse(size.refusal);
    const auto blocks = io.physicalMap(opened.value, size.value);
    refuse(blocks.refusal);
    held.size = size.value;
    held.blocks = blocks.value;
    held.blocksStayInPlace = blocksStayInPlace;
  }
  unheld.keep();
  held_.push_back(std::move(held));
  return Held::asKnown;
}

KnownFiles::Held KnownFiles::keepLease(HeldFile& held) {
  if (held.lease == disk::Lease::none) return Held::asKnown;
  disk::HostIo& io = files_.disk().io();
  const auto now = io.leaseNow(held.fd);
  raiseFor(now.refusal, kOpenForReadingAndWriting, kOpenForReadingAndWritingOtherwise);
  if (now.value != disk::Lease::lost) return Held::asKnown;
  // A lease taken back stays broken: only one given up and taken afresh holds again, and only
  // once the program let in has closed the file.
  (void)io.releaseLease(held.fd);
  const auto again = io.takeLease(held.fd);
  if (again.refusal == Refusal::sharing) return Held::openElsewhere;
  raiseFor(again.refusal, kOpenForReadingAndWriting, kOpenForReadingAndWritingOtherwise);
  held.lease = again.value;
  return Held::asKnown;
}

void KnownFiles::openAs(int number, const HeldFile& held) {
  const auto second = files_.disk().io().duplicate(held.fd);
  raiseFor(second.refusal, kOpenForReadingAndWriting, kOpenForReadingAndWritingOtherwise);
  files_.adopt(number, second.value, held.identity);
}

void KnownFiles::letGo(disk::Fd fd) {
  for (auto it = held_.begin(); it != held_.end(); ++it) {
    if (it->fd != fd) continue;
    // Nothing was written through it that a retry does not write again.
    (void)files_.disk().io().close(it->fd);
    held_.erase(it);
    return;
  }
}

KnownFiles::Held KnownFiles::ensureHeld(FileInDirectory& file) {
  HeldFile* held = heldOf(file);
  if (held == nullptr) return hold(file, blocksStayInPlace_, nullptr);
  if (!held->onGoneMount) return keepLease(*held);
  const HeldFile like = *held;
  const Held outcome = hold(file, like.blocksStayInPlace, &like);
  if (outcome == Held::asKnown) letGo(like.fd);
  return outcome;
}

KnownFiles::Held KnownFiles::check(int number, PinnedTarget& target) {
  FileInDirectory& file = target.file;
  auto medium = files_.disk().drives().medium(file.drive);
  raiseFor(medium.refusal, kOpenForReading, kOpenForReadingOtherwise);
  // Another medium in the drive holds another file, whatever its name.
  if (!disk::sameMedium(file.medium, medium.value)) return Held::changed;
  followMedium(file, medium.value, kOpenForReading, kOpenForReadingOtherwise);
  const auto entry = underName(file);
  if (entry.refusal == Refusal::notFound) return Held::changed;
  raiseFor(entry.refusal, kOpenForReading, kOpenForReadingOtherwise);
  if (!isTheFile(entry.value, file.identity)) return Held::changed;
  blocksStayInPlace_ = disk::keepsBlocksInPlace(target.facts);
  if (const Held outcome = ensureHeld(file); outcome != Held::asKnown) return outcome;
  openAs(number, *heldOf(file));
  files_.close(number);
  return Held::asKnown;
}

KnownFiles::Neighbourhood KnownFiles::neighbourNow(FileInDirectory& file, const std::string& name,
                                                   const std::optional<Neighbour>& pinned) {
  disk::HostIo& io = files_.disk().io();
  const auto entry = inDirectory(file, [&](disk::Fd dir) { return io.lookup(dir, name.c_str()); });
  if (entry.refusal == Refusal::notFound) return Neighbourhood::nothing;
  raiseFor(entry.refusal, kOpenForReadingAndWriting, kOpenForReadingAndWritingOtherwise);
  const disk::EntryStat& now = entry.value;
  // A name made or an owner changed meanwhile makes it another file than the one warned of.
  if (!pinned || now.kind != pinned->kind || now.mountPoint != pinned->mountPoint ||
      !(now.identity == pinned->identity) || now.links != pinned->links ||
      now.ownedByAnother != pinned->ownedByAnother)
    return Neighbourhood::changed;
  return Neighbourhood::asPinned;
}

KnownFiles::Held KnownFiles::open(int number, FileInDirectory& file) {
  if (number < 1 || number > 255) raise(conditions::kBadFileNameOrNumber);
  if (files_.isOpen(number)) raise(conditions::kFileAlreadyOpen);
  const FileInDirectory before = file;
  const bool cameBack = confirmMedium(file, kOpenForReadingAndWriting,
                                      kOpenForReadingAndWritingOtherwise) == MediumNow::cameBack;
  // On a medium that came back, a file not there as known means a copy of the medium, not
  // the one the file was known on: that one is still to be put back, and the file is still
  // known where it was.
  const auto refuse = [&](ConditionNumber condition) {
    if (!cameBack) raise(condition);
    file = before;
    raise(conditions::kDiskNotReady);
  };
  const auto entry = underName(file);
  if (entry.refusal == Refusal::notFound) refuse(conditions::kFileNotFound);
  raiseFor(entry.refusal, kOpenForReadingAndWriting, kOpenForReadingAndWritingOtherwise);
  // Another file under the name is never opened for writing: the open alone would wake every
  // program that watches it (a sync tool takes it for changed) and break their leases.
  if (!isTheFile(entry.value, file.identity)) refuse(conditions::kPathFileAccessError);

  const Held outcome = ensureHeld(file);
  if (outcome == Held::changed) refuse(conditions::kPathFileAccessError);
  if (outcome != Held::asKnown) return outcome;
  openAs(number, *heldOf(file));
  return Held::asKnown;
}

std::int64_t KnownFiles::heldSize(const FileInDirectory& file) const {
  for (const HeldFile& held : held_) {
    if (held.identity == file.identity) return held.size;
  }
  raise(conditions::kBadFileNameOrNumber);  // never opened: as a number not open
}

KnownFiles::Renamed KnownFiles::rename(FileInDirectory& file, const std::string& newName,
                                       FileInDirectory& renamed) {
  confirmMedium(file, kRename, kRenameOtherwise);
  disk::DosDisk& disk = files_.disk();
  disk::HostIo& io = disk.io();
  const auto entry = underName(file);
  if (entry.refusal == Refusal::notFound) return Renamed::nameChanged;
  raiseFor(entry.refusal, kRename, kRenameOtherwise);
  if (!isTheFile(entry.value, file.identity)) return Renamed::nameChanged;

  disk::DosDirectory& directory = *file.directory;
  const disk::Fd dir = directory.fd.get();
  raiseFor(io.rename(dir, file.hostName.c_str(), dir, newName.c_str()), kRename, kRenameOtherwise);
  disk.markGone(directory, file.hostName);
  const std::string shown = disk.claim(directory, newName, newName);

  // What the rename moved is what the new name leads to now: the known file, or another that
  // took the old name between the look and the rename.
  const auto moved = io.lookup(dir, newName.c_str());
  if (moved.ok() && isTheFile(moved.value, file.identity)) {
    renamed = file.named(newName, shown, file.identity);
    return Renamed::proven;
  }
  if (io.rename(dir, newName.c_str(), dir, file.hostName.c_str()) != Refusal::none)
    return Renamed::otherUnderNewName;
  disk.markGone(directory, newName);
  disk.claim(directory, "", file.hostName);
  return Renamed::renamedBack;
}

KnownFiles::Kept KnownFiles::makeDurable(int number, FileInDirectory& file) {
  files_.sync(number);
  HeldFile* held = heldOf(file);
  if (held == nullptr) raise(conditions::kBadFileNameOrNumber);
  if (held->onGoneMount) raise(conditions::kDiskNotReady);
  disk::HostIo& io = files_.disk().io();
  // A program that cut the file, or wrote behind its end, left content the overwrite did not
  // reach; one that cut it and grew it again gave the overwrite new blocks, and the old ones
  // keep the content.
  const auto size = io.length(held->fd);
  raiseFor(size.refusal, {}, kLengthOtherwise);
  if (size.value != held->size) return Kept::changedByAnother;
  if (held->blocksStayInPlace && held->blocks) {
    const auto blocks = io.physicalMap(held->fd, held->size);
    raiseFor(blocks.refusal, kClose, kCloseOtherwise);
    // The same stretches on other blocks: where no other program could get into the file, the
    // disk moved them; where one could, it may have cut the file and the overwrite given it
    // its size back on new blocks.
    const auto moved =
        held->lease == disk::Lease::none ? Kept::changedByAnother : Kept::blocksMoved;
    if (!blocks.value) return moved;  // told before, and now no longer
    if (*blocks.value != *held->blocks)
      return sameStretches(*blocks.value, *held->blocks) ? moved : Kept::changedByAnother;
  }
  const auto back = io.readBack(held->fd, held->size);
  // A file the user may write but not read was held for writing alone: nothing can be read
  // back through it, as on a file system without a device.
  if (back.refusal != Refusal::access) raiseFor(back.refusal, kClose, kCloseOtherwise);
  if (back.ok() && back.value == disk::ReadBack::notSpaces) return Kept::notKept;
  if (held->lease != disk::Lease::none) {
    // A reader let in meanwhile changes nothing on the disk; a writer may have.
    const auto lease = io.leaseNow(held->fd);
    raiseFor(lease.refusal, kClose, kCloseOtherwise);
    if (lease.value == disk::Lease::lost) return Kept::writerLetIn;
  }
  return Kept::yes;
}

KnownFiles::Deleted KnownFiles::deleteOpen(int number, FileInDirectory& file) {
  if (!files_.isOpen(number)) raise(conditions::kBadFileNameOrNumber);
  HeldFile* held = heldOf(file);
  if (held == nullptr) raise(conditions::kBadFileNameOrNumber);
  const disk::Fd fd = held->fd;
  if (confirmMedium(file, kDelete, kDeleteOtherwise) == MediumNow::cameBack)
    raise(conditions::kDiskNotReady);  // overwritten through a mount that went
  disk::HostIo& io = files_.disk().io();
  const auto entry = underName(file);
  if (entry.refusal == Refusal::notFound) return Deleted::nameGone;
  raiseFor(entry.refusal, kDelete, kDeleteOtherwise);
  if (!isTheFile(entry.value, file.identity)) return Deleted::nameGone;
  const auto before = io.linkCount(fd);
  raiseFor(before.refusal, kDelete, kDeleteOtherwise);
  // Another program may give the name to another file between the look above and the unlink,
  // and the host has no unlink of a name only while it leads to a given file: what the unlink
  // removed tells on the descriptor, which it leaves open.
  const disk::Fd dir = file.directory->fd.get();
  const Refusal refusal = io.removeFile(dir, file.hostName.c_str());
  if (refusal == Refusal::none) files_.disk().markGone(*file.directory, file.hostName);
  raiseFor(refusal, kDelete, kDeleteOtherwise);
  const auto after = io.linkCount(fd);
  const auto proven = [&] {
    (void)io.releaseLease(fd);  // a program waiting for the file gets one with no name
    return Deleted::proven;
  };
  if (after.ok() && after.value + 1 == before.value) return proven();
  // The count alone does not tell a swap of names from a second name that another program
  // made or removed meanwhile. The file still under the name: the unlink took another's.
  const auto now = io.lookup(dir, file.hostName.c_str());
  if (now.ok() && isTheFile(now.value, file.identity)) return Deleted::anotherNameRemoved;
  // Its names fell below what they were before the unlink, at once or once a name another
  // program made meanwhile went again: the unlink took one of its own.
  if (after.ok() && after.value < before.value) return proven();
  const auto left = io.linkCount(fd);
  if (left.ok() && left.value < before.value) return proven();
  return Deleted::anotherNameRemoved;
}

void KnownFiles::syncDirectory(FileInDirectory& file) {
  // Never on a directory walked afresh: a sync there would not tell whether what was done
  // through the old descriptor is durable.
  raiseFor(files_.disk().io().syncDirectory(file.directory->fd.get()), kClose, kCloseOtherwise);
}

void KnownFiles::closeLater(int number, FileInDirectory& file) {
  files_.closeLater(number);
  for (auto it = held_.begin(); it != held_.end(); ++it) {
    if (!(it->identity == file.identity)) continue;
    // The last descriptor: its close frees the blocks.
    files_.closeAway(it->fd);
    held_.erase(it);
    return;
  }
}

std::optional<bool> KnownFiles::stillUnderName(FileInDirectory& file) {
  const auto entry = files_.disk().io().lookup(file.directory->fd.get(), file.hostName.c_str());
  if (entry.refusal == Refusal::notFound) return false;
  if (!entry.ok()) return std::nullopt;
  return isTheFile(entry.value, file.identity);
}

std::optional<std::string> KnownFiles::whereInDirectory(FileInDirectory& file) {
  disk::DosDisk& disk = files_.disk();
  auto names = disk.matchingFiles(*file.directory, disk::NamePattern("*.*"), true);
  if (!names.ok()) return std::nullopt;
  for (const disk::DosName& name : names.value) {
    const auto entry = disk.io().lookup(file.directory->fd.get(), name.hostName.c_str());
    if (entry.ok() && isTheFile(entry.value, file.identity))
      return disk::joinDosPath(file.directory->dosPath, name.shortName);
  }
  return std::nullopt;
}

KnownFiles::Whereabouts KnownFiles::whereNow(const FileInDirectory& file) {
  disk::DosDisk& disk = files_.disk();
  const disk::DosDirectory& held = *file.directory;
  std::string dosDirectory = held.dosPath;
  std::string hostDirectory = held.hostPath;
  if (const auto now = disk.io().pathOf(held.fd.get()); now.ok() && now.value != held.hostPath) {
    // Only a path that leads to the held directory is where it lies: one of a mount that went
    // leads elsewhere, or nowhere, and says nothing of where the directory is.
    auto walked = disk.directoryAt(file.drive, now.value);
    const auto there = walked.ok() ? disk.io().identify(walked.value.fd.get())
                                   : disk::Answer<disk::FileIdentity>{Refusal::notFound, {}};
    const auto here = disk.io().identify(held.fd.get());
    if (there.ok() && here.ok() && there.value == here.value) {
      hostDirectory = now.value;
      dosDirectory = walked.value.dosPath;
    }
  }
  Whereabouts where;
  where.hostPath = disk::joinHostPath(hostDirectory, file.hostName);
  if (dosDirectory.empty()) {
    where.aliased = true;
    return where;
  }
  where.dosPath = disk::joinDosPath(dosDirectory, file.shownName());
  // Each part of the DOS path must be its host name but for case.
  const disk::Drive* drive = disk.drives().find(file.drive);
  std::vector<std::string> host =
      hostPartsBelow(hostDirectory, drive != nullptr ? drive->spec.root : std::string());
  host.push_back(file.hostName);
  std::vector<std::string_view> shown;
  std::string_view rest = where.dosPath;
  rest.remove_prefix(std::min(rest.size(), std::size_t{3}));  // the drive: "C:\"
  while (!rest.empty()) {
    const auto end = rest.find('\\');
    shown.push_back(rest.substr(0, end));
    rest.remove_prefix(end == rest.npos ? rest.size() : end + 1);
  }
  where.aliased = !eachAsOnHost(disk, shown, host);
  return where;
}

}  // namespace fp
