#include "files/known_files.h"

#include <utility>

#include "conditions/condition_numbers.h"
#include "files/file_names.h"
#include "files/operation_refusals.h"
#include "platform/codepage/cp850.h"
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

// Whether the parts as typed show the file the host names so: each part is the host's name
// but for case, and none has a twin of another case beside it.
bool shownAsOnHost(disk::DosDisk& disk, std::string_view root,
                   const std::vector<const disk::NamePart*>& typed,
                   const std::vector<std::string>& host) {
  if (typed.size() != host.size()) return false;
  std::string parent(root);
  for (std::size_t i = 0; i < host.size(); ++i) {
    const auto shown = cp850::fromUtf8(host[i]);
    if (!shown || upperCase(*shown) != upperCase(typed[i]->typed)) return false;
    if (disk.hasCaseTwin(parent, host[i])) return false;
    parent = disk::joinHostPath(parent, host[i]);
  }
  return true;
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
  std::vector<const disk::NamePart*> typed;
  for (const auto& part : formed->directories) typed.push_back(&part);
  typed.push_back(&formed->file);
  target.hiddenByDosView = formed->relative || !shownAsOnHost(disk, root, typed, hostParts);

  const std::string beside(besideName);
  const auto neighbour = io.lookup(dir, beside.c_str());
  if (neighbour.ok()) {
    target.beside = Neighbour{neighbour.value.kind, neighbour.value.identity, neighbour.value.links,
                              neighbour.value.mountPoint, hostName == beside};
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
  // Plugged in again: the directory held from before belongs to the mount that went.
  auto again = files_.disk().openDirectory(file.drive, file.directories);
  raiseFor(again.refusal, table, otherwise);
  file.directory = std::make_shared<disk::DosDirectory>(std::move(again.value));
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

bool KnownFiles::opensAsKnown(int number, FileInDirectory& file) {
  if (!(files_.identity(number) == file.identity)) return false;
  auto generation = files_.disk().io().generation(files_.hostFd(number));
  if (!generation.ok()) return false;
  // Known from the first open on; a file that got the inode number since has another.
  if (file.generation && *file.generation != generation.value) return false;
  file.generation = generation.value;
  return true;
}

bool KnownFiles::confirm(int number, PinnedTarget& target) {
  FileInDirectory& file = target.file;
  auto medium = files_.disk().drives().medium(file.drive);
  raiseFor(medium.refusal, kOpenForReading, kOpenForReadingOtherwise);
  // Another medium in the drive holds another file, whatever its name.
  if (!disk::sameMedium(file.medium, medium.value)) return false;
  followMedium(file, medium.value, kOpenForReading, kOpenForReadingOtherwise);
  const auto entry = underName(file);
  if (entry.refusal == Refusal::notFound) return false;
  raiseFor(entry.refusal, kOpenForReading, kOpenForReadingOtherwise);
  if (!isTheFile(entry.value, file.identity)) return false;
  files_.openInDirectory(number, *file.directory, file.hostName,
                         FileServices::Mode::readingExclusively);
  if (!opensAsKnown(number, file)) {
    files_.abandon(number);
    return false;
  }
  files_.close(number);
  return true;
}

KnownFiles::Neighbourhood KnownFiles::neighbourNow(FileInDirectory& file, const std::string& name,
                                                   const std::optional<Neighbour>& pinned) {
  disk::HostIo& io = files_.disk().io();
  const auto entry = inDirectory(file, [&](disk::Fd dir) { return io.lookup(dir, name.c_str()); });
  if (entry.refusal == Refusal::notFound) return Neighbourhood::nothing;
  raiseFor(entry.refusal, kOpenForReadingAndWriting, kOpenForReadingAndWritingOtherwise);
  if (!pinned || entry.value.kind != pinned->kind || entry.value.mountPoint != pinned->mountPoint ||
      !(entry.value.identity == pinned->identity))
    return Neighbourhood::changed;
  return Neighbourhood::asPinned;
}

void KnownFiles::open(int number, FileInDirectory& file) {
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
  files_.openInDirectory(number, *file.directory, file.hostName,
                         FileServices::Mode::readingAndWriting);
  // The name may have been given to another file between the look and the open; what counts
  // is the file behind the descriptor that the writes go through.
  if (!opensAsKnown(number, file)) {
    files_.abandon(number);
    refuse(conditions::kPathFileAccessError);
  }
}

KnownFiles::Renamed KnownFiles::rename(FileInDirectory& file, const std::string& newName,
                                       FileInDirectory& renamed) {
  confirmMedium(file, kRename, kRenameOtherwise);
  disk::DosDisk& disk = files_.disk();
  disk::HostIo& io = disk.io();
  const auto held =
      inDirectory(file, [&](disk::Fd dir) { return io.holdFile(dir, file.hostName.c_str()); });
  if (held.refusal == Refusal::notFound || held.refusal == Refusal::access)
    return Renamed::nameChanged;
  raiseFor(held.refusal, kRename, kRenameOtherwise);
  disk::DirectoryFd hold(io, held.value);  // a path descriptor: closing it loses nothing
  const auto holding = io.identify(hold.get());
  raiseFor(holding.refusal, kRename, kRenameOtherwise);
  if (!(holding.value == file.identity)) return Renamed::nameChanged;
  if (files_.heldOpen(file.identity)) raise(conditions::kFileAlreadyOpen);

  disk::DosDirectory& directory = *file.directory;
  const disk::Fd dir = directory.fd.get();
  raiseFor(io.rename(dir, file.hostName.c_str(), dir, newName.c_str()), kRename, kRenameOtherwise);
  disk.markGone(directory, file.hostName);
  const std::string shown = disk.claim(directory, newName, newName);

  // What the rename moved is what the new name leads to now: the held file, or another that
  // took the old name between the look and the rename.
  const auto moved = io.lookup(dir, newName.c_str());
  if (moved.ok() && isTheFile(moved.value, holding.value)) {
    renamed = file.named(newName, shown, file.identity);
    return Renamed::proven;
  }
  if (io.rename(dir, newName.c_str(), dir, file.hostName.c_str()) != Refusal::none)
    return Renamed::otherUnderNewName;
  disk.markGone(directory, newName);
  disk.claim(directory, "", file.hostName);
  return Renamed::renamedBack;
}

KnownFiles::Deleted KnownFiles::deleteOpen(int number, FileInDirectory& file) {
  const disk::Fd fd = files_.hostFd(number);
  const disk::FileIdentity identity = files_.identity(number);
  confirmMedium(file, kDelete, kDeleteOtherwise);
  disk::HostIo& io = files_.disk().io();
  const auto entry = underName(file);
  if (entry.refusal == Refusal::notFound) return Deleted::nameGone;
  raiseFor(entry.refusal, kDelete, kDeleteOtherwise);
  if (!isTheFile(entry.value, identity)) return Deleted::nameGone;
  const auto before = io.linkCount(fd);
  raiseFor(before.refusal, kDelete, kDeleteOtherwise);
  // Another program may give the name to another file between the look above and the unlink,
  // and the host has no unlink of a name only while it leads to a given file: what the unlink
  // removed tells on the descriptor, which it leaves open.
  const Refusal refusal = io.removeFile(file.directory->fd.get(), file.hostName.c_str());
  if (refusal == Refusal::none) files_.disk().markGone(*file.directory, file.hostName);
  raiseFor(refusal, kDelete, kDeleteOtherwise);
  const auto after = io.linkCount(fd);
  if (after.ok() && after.value + 1 == before.value) return Deleted::proven;
  return Deleted::anotherNameRemoved;
}

void KnownFiles::syncDirectory(FileInDirectory& file) {
  // Never on a directory walked afresh: a sync there would not tell whether what was done
  // through the old descriptor is durable, and after a device failure the host may answer a
  // second sync with success although the first lost data.
  raiseFor(files_.disk().io().syncDirectory(file.directory->fd.get()), kClose, kCloseOtherwise);
}

void KnownFiles::makeDurable(int number) {
  files_.sync(number);
}

void KnownFiles::closeLater(int number) {
  files_.closeLater(number);
}

std::optional<bool> KnownFiles::stillUnderName(FileInDirectory& file) {
  const auto entry = files_.disk().io().lookup(file.directory->fd.get(), file.hostName.c_str());
  if (entry.refusal == Refusal::notFound) return false;
  if (!entry.ok()) return std::nullopt;
  return isTheFile(entry.value, file.identity);
}

std::optional<std::string> KnownFiles::whereInDirectory(int number, FileInDirectory& file) {
  if (!files_.isOpen(number)) return std::nullopt;
  const disk::FileIdentity identity = files_.identity(number);
  disk::DosDisk& disk = files_.disk();
  auto names = disk.matchingFiles(*file.directory, disk::NamePattern("*.*"), true);
  if (!names.ok()) return std::nullopt;
  for (const disk::DosName& name : names.value) {
    const auto entry = disk.io().lookup(file.directory->fd.get(), name.hostName.c_str());
    if (entry.ok() && entry.value.identity == identity)
      return disk::joinDosPath(file.directory->dosPath, name.shortName);
  }
  return std::nullopt;
}

}  // namespace fp
