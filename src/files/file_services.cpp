#include "files/file_services.h"

#include <limits>

#include "conditions/condition.h"
#include "conditions/condition_numbers.h"
#include "files/file_names.h"
#include "files/refusal_conditions.h"
#include "platform/disk/name_pattern.h"

namespace fp {
namespace {

using disk::Access;
using disk::Refusal;

constexpr int kHighestNumber = 255;

constexpr RefusalCondition kOpenForReading[] = {
    {Refusal::notFound, conditions::kFileNotFound},
    {Refusal::pathNotFound, conditions::kPathNotFound},
    {Refusal::noHandles, conditions::kTooManyFiles},
    {Refusal::sharing, conditions::kPermissionDenied},
    {Refusal::access, conditions::kPathFileAccessError},
};
constexpr ConditionNumber kOpenForReadingOtherwise = conditions::kFileNotFound;

constexpr RefusalCondition kOpenForReadingAndWriting[] = {
    {Refusal::pathNotFound, conditions::kPathNotFound},
    {Refusal::noHandles, conditions::kTooManyFiles},
    {Refusal::sharing, conditions::kPermissionDenied},
    {Refusal::access, conditions::kPathFileAccessError},
};
constexpr RefusalCondition kCreate[] = {
    {Refusal::pathNotFound, conditions::kPathNotFound},
    {Refusal::noHandles, conditions::kTooManyFiles},
    {Refusal::directoryFull, conditions::kTooManyFiles},
};
constexpr ConditionNumber kOpenForReadingAndWritingOtherwise = conditions::kPathFileAccessError;

constexpr RefusalCondition kWrite[] = {{Refusal::badPosition, conditions::kBadRecordNumber},
                                       {Refusal::sharing, conditions::kPermissionDenied},
                                       {Refusal::access, conditions::kPathFileAccessError}};
constexpr ConditionNumber kWriteOtherwise = conditions::kPathFileAccessError;

constexpr ConditionNumber kLengthOtherwise = conditions::kBadRecordNumber;

// A sync or close that fails loses written data: a full disk says so, a device failure too.
constexpr RefusalCondition kClose[] = {{Refusal::diskFull, conditions::kDiskFull}};
constexpr ConditionNumber kCloseOtherwise = conditions::kDeviceIoError;

constexpr RefusalCondition kDelete[] = {{Refusal::access, conditions::kPathFileAccessError},
                                        {Refusal::noHandles, conditions::kTooManyFiles}};
constexpr ConditionNumber kDeleteOtherwise = conditions::kFileNotFound;

constexpr RefusalCondition kRename[] = {
    {Refusal::notFound, conditions::kFileNotFound},
    {Refusal::pathNotFound, conditions::kPathNotFound},
    {Refusal::exists, conditions::kFileAlreadyExists},
    {Refusal::access, conditions::kPathFileAccessError},
    {Refusal::crossDevice, conditions::kRenameAcrossDisks},
};
constexpr ConditionNumber kRenameOtherwise = conditions::kIllegalFunctionCall;

// How an open's refusals become conditions: reading's table, or reading and writing's.
struct OpenRefusals {
  std::span<const RefusalCondition> table;
  ConditionNumber otherwise;
};
OpenRefusals openRefusals(bool readingAndWriting) {
  if (readingAndWriting) return {kOpenForReadingAndWriting, kOpenForReadingAndWritingOtherwise};
  return {kOpenForReading, kOpenForReadingOtherwise};
}

// A directory descriptor whose medium went away and came back answers like a drive that is
// not ready, or with a device failure.
bool isStale(Refusal refusal) {
  return refusal == Refusal::notReady || refusal == Refusal::deviceError;
}

bool isAccessRefusal(Refusal refusal) {
  return refusal == Refusal::access || refusal == Refusal::sharing;
}

// The medium in a drive now: what a file that becomes known is recorded with.
disk::MediumId mediumOf(disk::DosDisk& disk, char drive, std::span<const RefusalCondition> table,
                        ConditionNumber otherwise) {
  auto medium = disk.drives().medium(drive);
  raiseFor(medium.refusal, table, otherwise);
  return medium.value;
}

// A drive whose medium went and came back (a stick plugged in again) while a failure message
// was open holds the known file only when it is the same file system, where the file keeps its
// inode but may lie on a new device number; another file system there is not ready for it.
void confirmMedium(disk::DosDisk& disk, KnownFile& file, std::span<const RefusalCondition> table,
                   ConditionNumber otherwise) {
  const disk::MediumId now = mediumOf(disk, file.drive, table, otherwise);
  if (!disk::sameMedium(file.medium, now)) raiseFor(Refusal::notReady, table, otherwise);
  if (now.device != file.medium.device) {
    // Plugged in again: the directory held from before belongs to the mount that went.
    auto again = disk.openDirectory(file.drive, file.directories);
    raiseFor(again.refusal, table, otherwise);
    file.directory = std::make_shared<disk::DosDirectory>(std::move(again.value));
    // A file on a file system mounted inside the drive keeps its own device.
    if (file.identity.device == file.medium.device) file.identity.device = now.device;
  }
  file.medium = now;
}

}  // namespace

FileServices::~FileServices() {
  for (auto& file : files_) {
    if (file) (void)disk_.io().close(file->fd);
  }
}

bool FileServices::isOpen(int number) const {
  return number >= 1 && number <= kHighestNumber && files_[number].has_value();
}

bool FileServices::heldOpen(const disk::FileIdentity& identity) const {
  for (const auto& file : files_) {
    if (file && file->identity == identity) return true;
  }
  return false;
}

FileServices::OpenFile& FileServices::openFile(int number) {
  if (!isOpen(number)) raise(conditions::kBadFileNameOrNumber);
  return *files_[number];
}

void FileServices::openForReading(int number, std::string_view name) {
  open(number, name, Mode::reading);
}

void FileServices::openForReadingAndWriting(int number, std::string_view name) {
  open(number, name, Mode::readingAndWriting);
}

void FileServices::openForReadingExclusively(int number, std::string_view name) {
  open(number, name, Mode::readingExclusively);
}

void FileServices::open(int number, std::string_view name, Mode mode) {
  if (number < 0 || number > kHighestNumber) raise(conditions::kBadFileNameOrNumber);
  if (name.empty()) raise(conditions::kBadFileNameOrNumber);
  const FormedName formed = formFileName(disk_, name, false);
  if (number == 0) raise(conditions::kBadFileNameOrNumber);
  if (files_[number]) raise(conditions::kFileAlreadyOpen);

  const auto [table, otherwise] = openRefusals(mode == Mode::readingAndWriting);
  auto directory = disk_.openDirectory(formed.drive, formed.directories);
  raiseFor(directory.refusal, table, otherwise);
  auto name83 = disk_.find(directory.value, formed.file);
  raiseFor(name83.refusal, table, otherwise);
  KnownFile where{std::make_shared<disk::DosDirectory>(std::move(directory.value)),
                  formed.drive,
                  formed.directories,
                  name83.value.hostName,
                  {},
                  {}};
  openIn(number, std::move(where), mode, &name83.value);
}

void FileServices::openIn(int number, KnownFile where, Mode mode, const disk::DosName* creatable) {
  const auto [table, otherwise] = openRefusals(mode == Mode::readingAndWriting);
  disk::HostIo& io = disk_.io();
  const char* host = where.hostName.c_str();
  const disk::Fd dir = where.directory->fd.get();

  disk::Answer<disk::Fd> opened;
  if (mode != Mode::readingAndWriting) {
    opened = io.openFile(dir, host, mode == Mode::reading ? Access::read : Access::readExclusive);
    raiseFor(opened.refusal, table, otherwise);
  } else {
    opened = io.openFile(dir, host, Access::readWrite);
    if (opened.refusal == Refusal::notFound) {
      if (creatable == nullptr) raise(conditions::kFileNotFound);
      const Refusal created = io.createFile(dir, host);
      if (created != Refusal::exists) raiseFor(created, kCreate, otherwise);
      disk_.claim(*where.directory, creatable->shortName, creatable->hostName);
      opened = io.openFile(dir, host, Access::readWrite);
    }
    // Refused access: the first of writing only and reading only that is granted.
    bool sharing = opened.refusal == Refusal::sharing;
    for (Access fallback : {Access::write, Access::read}) {
      if (!isAccessRefusal(opened.refusal)) break;
      opened = io.openFile(dir, host, fallback);
      sharing = sharing || opened.refusal == Refusal::sharing;
    }
    if (isAccessRefusal(opened.refusal))
      raise(sharing ? conditions::kPermissionDenied : conditions::kPathFileAccessError);
    if (opened.refusal == Refusal::notFound && creatable == nullptr)
      raise(conditions::kFileNotFound);
    raiseFor(opened.refusal, table, otherwise);
  }

  auto identity = io.identify(opened.value);
  if (!identity.ok()) {
    (void)io.close(opened.value);
    raiseFor(identity.refusal, table, otherwise);
  }
  where.identity = identity.value;
  files_[number] = OpenFile{opened.value, mode, identity.value, false, std::move(where)};
}

bool FileServices::inRange(std::int64_t position, std::size_t length, PositionRange range) {
  if (position < 1) return false;
  const std::int64_t limit = range == PositionRange::signed32
                                 ? std::numeric_limits<std::int32_t>::max()
                                 : std::numeric_limits<std::int64_t>::max();
  // The last byte written must lie within the range (a zero-length write touches none).
  const auto last = static_cast<std::uint64_t>(position) + (length == 0 ? 0 : length - 1);
  return last <= static_cast<std::uint64_t>(limit);
}

void FileServices::abandon(int number) {
  (void)disk_.io().close(files_[number]->fd);
  files_[number].reset();
}

void FileServices::write(int number, std::int64_t position, std::string_view bytes,
                         PositionRange range) {
  const PositionedWrite one{position, bytes};
  writeAll(number, std::span<const PositionedWrite>(&one, 1), range);
}

void FileServices::writeAll(int number, std::span<const PositionedWrite> writes,
                            PositionRange range) {
  OpenFile& file = openFile(number);
  if (file.mode != Mode::readingAndWriting) raise(conditions::kBadFileMode);

  // The writes up to the first with a bad position go to the host; that one then raises 63.
  std::vector<disk::WriteRequest>& requests = requests_;
  requests.clear();
  bool badPosition = false;
  for (const PositionedWrite& w : writes) {
    if (!inRange(w.position, w.bytes.size(), range)) {
      badPosition = true;
      break;
    }
    requests.push_back({w.position - 1, w.bytes.size(), w.bytes.data()});
  }
  std::vector<disk::WriteResult>& results = results_;
  results.resize(requests.size());
  const std::size_t carried = disk_.io().writeBatch(file.fd, requests, results);
  if (carried > 0) file.written = true;
  for (std::size_t i = 0; i < carried; ++i) {
    const auto& result = results[i];
    if (result.refusal == Refusal::diskFull ||
        (result.refusal == Refusal::none && result.written < requests[i].length)) {
      abandon(number);  // the number is free before the condition arrives
      raise(conditions::kDiskFull);
    }
    raiseFor(result.refusal, kWrite, kWriteOtherwise);
  }
  if (badPosition) raise(conditions::kBadRecordNumber);
}

std::int64_t FileServices::length(int number) {
  OpenFile& file = openFile(number);
  auto answer = disk_.io().length(file.fd);
  raiseFor(answer.refusal, {}, kLengthOtherwise);
  return answer.value;
}

void FileServices::close(int number) {
  if (!isOpen(number)) return;
  const OpenFile file = *files_[number];
  files_[number].reset();
  disk::HostIo& io = disk_.io();
  const Refusal synced = file.written ? io.sync(file.fd) : Refusal::none;
  const Refusal closed = io.close(file.fd);
  raiseFor(synced != Refusal::none ? synced : closed, kClose, kCloseOtherwise);
}

void FileServices::deleteFiles(std::string_view name) {
  const FormedName formed = formFileName(disk_, name, true);
  auto directory = disk_.openDirectory(formed.drive, formed.directories);
  raiseFor(directory.refusal, kDelete, kDeleteOtherwise);

  std::vector<disk::DosName> matches;
  if (formed.wildcard) {
    auto found = disk_.matchingFiles(directory.value, disk::NamePattern(formed.file.cut), false);
    raiseFor(found.refusal, kDelete, kDeleteOtherwise);
    matches = std::move(found.value);
  } else {
    auto found = disk_.find(directory.value, formed.file);
    raiseFor(found.refusal, kDelete, kDeleteOtherwise);
    matches.push_back(std::move(found.value));
  }

  // Every match is checked before any is deleted, so that a file held open stops them all.
  disk::HostIo& io = disk_.io();
  const disk::Fd dir = directory.value.fd.get();
  std::vector<const disk::DosName*> files;
  for (const auto& match : matches) {
    auto entry = io.lookup(dir, match.hostName.c_str());
    if (entry.refusal == Refusal::notFound) continue;
    raiseFor(entry.refusal, kDelete, kDeleteOtherwise);
    if (entry.value.kind != disk::EntryKind::file) continue;
    if (heldOpen(entry.value.identity)) raise(conditions::kFileAlreadyOpen);
    files.push_back(&match);
  }
  if (files.empty()) raise(conditions::kFileNotFound);
  for (const disk::DosName* file : files) {
    const Refusal refusal = io.removeFile(dir, file->hostName.c_str());
    if (refusal == Refusal::none) disk_.markGone(directory.value, file->hostName);
    raiseFor(refusal, kDelete, kDeleteOtherwise);
  }
}

void FileServices::rename(std::string_view from, std::string_view to) {
  (void)renameKnown(from, to);
}

KnownFile FileServices::renameKnown(std::string_view from, std::string_view to) {
  const FormedName source = formFileName(disk_, from, false);
  const FormedName target = formFileName(disk_, to, false);
  if (source.drive != target.drive) raise(conditions::kRenameAcrossDisks);

  disk::HostIo& io = disk_.io();
  auto fromDirectory = disk_.openDirectory(source.drive, source.directories);
  raiseFor(fromDirectory.refusal, kRename, kRenameOtherwise);
  auto fromName = disk_.find(fromDirectory.value, source.file);
  raiseFor(fromName.refusal, kRename, kRenameOtherwise);
  auto entry = io.lookup(fromDirectory.value.fd.get(), fromName.value.hostName.c_str());
  raiseFor(entry.refusal, kRename, kRenameOtherwise);
  if (entry.value.kind != disk::EntryKind::file) raise(conditions::kFileNotFound);
  if (heldOpen(entry.value.identity)) raise(conditions::kFileAlreadyOpen);

  auto toDirectory = disk_.openDirectory(target.drive, target.directories);
  raiseFor(toDirectory.refusal == Refusal::notFound ? Refusal::pathNotFound : toDirectory.refusal,
           kRename, kRenameOtherwise);
  auto toName = disk_.find(toDirectory.value, target.file);
  raiseFor(toName.refusal, kRename, kRenameOtherwise);

  const disk::MediumId medium = mediumOf(disk_, source.drive, kRename, kRenameOtherwise);
  const Refusal refusal = io.rename(fromDirectory.value.fd.get(), fromName.value.hostName.c_str(),
                                    toDirectory.value.fd.get(), toName.value.hostName.c_str());
  raiseFor(refusal, kRename, kRenameOtherwise);
  disk_.markGone(fromDirectory.value, fromName.value.hostName);
  disk_.claim(toDirectory.value, toName.value.shortName, toName.value.hostName);
  // The identity the name had when it was looked at: should another program have put a
  // different file under it before the rename, that file is what now lies under the new name,
  // and it is refused as not the one known.
  return KnownFile{std::make_shared<disk::DosDirectory>(std::move(toDirectory.value)),
                   target.drive,
                   target.directories,
                   toName.value.hostName,
                   entry.value.identity,
                   medium};
}

KnownFile FileServices::known(int number) const {
  if (!isOpen(number)) raise(conditions::kBadFileNameOrNumber);
  KnownFile file = files_[number]->name;
  file.medium =
      mediumOf(disk_, file.drive, kOpenForReadingAndWriting, kOpenForReadingAndWritingOtherwise);
  return file;
}

bool FileServices::sameFile(const KnownFile& known, const disk::FileIdentity& found) {
  return known.identity == found;
}

template <class Operation>
auto FileServices::inDirectory(KnownFile& file, Operation operation) {
  auto answer = operation(file.directory->fd.get());
  if (!isStale(answer.refusal)) return answer;
  auto again = disk_.openDirectory(file.drive, file.directories);
  if (!again.ok()) return answer;
  file.directory = std::make_shared<disk::DosDirectory>(std::move(again.value));
  return operation(file.directory->fd.get());
}

void FileServices::openKnown(int number, KnownFile& file) {
  if (number < 1 || number > kHighestNumber) raise(conditions::kBadFileNameOrNumber);
  if (files_[number]) raise(conditions::kFileAlreadyOpen);
  confirmMedium(disk_, file, kOpenForReadingAndWriting, kOpenForReadingAndWritingOtherwise);
  disk::HostIo& io = disk_.io();
  const auto entry =
      inDirectory(file, [&](disk::Fd dir) { return io.lookup(dir, file.hostName.c_str()); });
  if (entry.refusal == Refusal::notFound) raise(conditions::kFileNotFound);
  raiseFor(entry.refusal, kOpenForReadingAndWriting, kOpenForReadingAndWritingOtherwise);
  if (entry.value.kind != disk::EntryKind::file || !sameFile(file, entry.value.identity))
    raise(conditions::kPathFileAccessError);
  openIn(number, file, Mode::readingAndWriting, nullptr);
  // The name may have been given to another file between the look and the open; what counts
  // is the file behind the descriptor that the writes go through.
  if (!sameFile(file, files_[number]->identity)) {
    abandon(number);
    raise(conditions::kPathFileAccessError);
  }
}

void FileServices::deleteKnown(KnownFile& file) {
  confirmMedium(disk_, file, kDelete, kDeleteOtherwise);
  disk::HostIo& io = disk_.io();
  const auto entry =
      inDirectory(file, [&](disk::Fd dir) { return io.lookup(dir, file.hostName.c_str()); });
  if (entry.refusal == Refusal::notFound) raise(conditions::kFileNotFound);
  raiseFor(entry.refusal, kDelete, kDeleteOtherwise);
  if (entry.value.kind != disk::EntryKind::file || !sameFile(file, entry.value.identity))
    raise(conditions::kPathFileAccessError);
  if (heldOpen(entry.value.identity)) raise(conditions::kFileAlreadyOpen);
  // What is left: another program that may write the directory could put another file under
  // the name between the look above and the unlink in removeFile, a window of a few system
  // calls. The host has no unlink of a name only while it leads to a given file.
  const Refusal refusal = io.removeFile(file.directory->fd.get(), file.hostName.c_str());
  if (refusal == Refusal::none) disk_.markGone(*file.directory, file.hostName);
  raiseFor(refusal, kDelete, kDeleteOtherwise);
}

void FileServices::syncDirectory(KnownFile& file) {
  // Never on a directory walked afresh: a sync there would not tell whether what was done
  // through the old descriptor is durable, and after a device failure the host may answer a
  // second sync with success although the first lost data.
  raiseFor(disk_.io().syncDirectory(file.directory->fd.get()), kClose, kCloseOtherwise);
}

}  // namespace fp
