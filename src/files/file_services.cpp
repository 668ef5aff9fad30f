#include "files/file_services.h"

#include <limits>

#include "conditions/condition.h"
#include "conditions/condition_numbers.h"
#include "files/file_names.h"
#include "files/operation_refusals.h"
#include "files/refusal_conditions.h"
#include "platform/dos/name_pattern.h"

namespace fp {
namespace {

using disk::Access;
using disk::Refusal;
using namespace refusals;

// files_ has 256 slots so that a number is its own index; slot 0 stays empty, because both ways of
// opening refuse it.
constexpr int kHighestNumber = 255;

bool isAccessRefusal(Refusal refusal) {
  return refusal == Refusal::access || refusal == Refusal::sharing;
}

}  // namespace

FileServices::~FileServices() {
  // The program is ending: a number still open was abandoned by a failure or an end that came
  // first, and that decides what the user is told.
  for (auto& file : files_) {
    if (file) (void)disk_.io().close(file->fd);
  }
}

// The range is tested before the index is used, so -1 or 256 simply counts as not open.
bool FileServices::isOpen(int number) const {
  return number >= 1 && number <= kHighestNumber && files_[number].has_value();
}

// Compares the identity taken at opening, not a name, so a file reached by another name is still
// recognised.
bool FileServices::heldOpen(const disk::FileIdentity& identity) const {
  for (const auto& file : files_) {
    if (file && file->identity == identity) return true;
  }
  return false;
}

// The reference points into files_ and ends when the slot is reset, which is why close() and
// closeLater() copy what they need first.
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
  openIn(number, directory.value, name83.value, mode);
}

void FileServices::openIn(int number, disk::DosDirectory& directory, const disk::DosName& name,
                          Mode mode) {
  const auto [table, otherwise] = openRefusals(mode == Mode::readingAndWriting);
  disk::HostIo& io = disk_.io();
  const char* host = name.hostName.c_str();
  const disk::Fd dir = directory.fd.get();

  disk::Answer<disk::Fd> opened;
  if (mode != Mode::readingAndWriting) {
    opened = io.openFile(dir, host, Access::read);
    raiseFor(opened.refusal, table, otherwise);
  } else {
    opened = io.openFile(dir, host, Access::readWrite);
    if (opened.refusal == Refusal::notFound) {
      const Refusal created = io.createFile(dir, host);
      if (created != Refusal::exists) raiseFor(created, kCreate, otherwise);
      disk_.claim(directory, name.shortName, name.hostName);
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
    raiseFor(opened.refusal, table, otherwise);
  }

  auto identity = io.identify(opened.value);
  if (!identity.ok()) {
    // Nothing was written to it: the refusal to identify it is the one reported.
    (void)io.close(opened.value);
    raiseFor(identity.refusal, table, otherwise);
  }
  files_[number] = OpenFile{opened.value, mode, identity.value, false};
}

void FileServices::sync(int number) {
  OpenFile& file = openFile(number);
  if (!file.written) return;
  raiseFor(disk_.io().sync(file.fd), kClose, kCloseOtherwise);
  // Cleared only once the sync has succeeded; after a failure the flag stays set and close() syncs
  // again.
  file.written = false;
}

void FileServices::closeLater(int number) {
  const disk::Fd fd = openFile(number).fd;
  files_[number].reset();
  closeAway(fd);
}

void FileServices::closeAway(disk::Fd fd) {
  if (closer_ != nullptr) {
    closer_->close(fd);
  } else {
    // As the background closer would: durable, and without names, it loses nothing.
    (void)disk_.io().close(fd);
  }
}

void FileServices::adopt(int number, disk::Fd fd, const disk::FileIdentity& identity) {
  if (number < 1 || number > kHighestNumber || files_[number]) {
    // Not the number's: it is closed here, so that the refusal leaves nothing open.
    (void)disk_.io().close(fd);
    raise(number < 1 || number > kHighestNumber ? conditions::kBadFileNameOrNumber
                                                : conditions::kFileAlreadyOpen);
  }
  files_[number] = OpenFile{fd, Mode::readingAndWriting, identity, false};
}

// With signed32, one byte at 2,147,483,647 is in range, but two bytes there would end at
// 2,147,483,648 and are not. The sum is unsigned because near the signed64 limit a signed one
// could overflow.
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
  // writeAll() may already have freed the number on a full disk; abandoning it again then does
  // nothing.
  if (!isOpen(number)) return;
  // The failure being handled is what the user is told (see the declaration).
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
  // The mode is the one asked for, so a number for which openIn() obtained only read access passes
  // here and the host's answer to the write decides.
  if (file.mode != Mode::readingAndWriting) raise(conditions::kBadFileMode);

  // The writes up to the first with a bad position go to the host; that one then raises 63.
  std::vector<disk::WriteRequest>& requests = requests_;
  requests.clear();
  bool badPosition = false;
  // If the second of three writes has position 0, the first is still written, kBadRecordNumber is
  // raised at the end, and the third is never sent.
  for (const PositionedWrite& w : writes) {
    if (!inRange(w.position, w.bytes.size(), range)) {
      badPosition = true;
      break;
    }
    // The host counts from 0, so position 1 becomes offset 0. The request points at the caller's
    // bytes, which must last until the batch returns.
    requests.push_back({w.position - 1, w.bytes.size(), w.bytes.data()});
  }
  std::vector<disk::WriteResult>& results = results_;
  results.resize(requests.size());
  const std::size_t carried = disk_.io().writeBatch(file.fd, requests, results);
  // Set before the results are examined, so that a batch that failed part way is still synced by a
  // later close().
  if (carried > 0) file.written = true;
  for (std::size_t i = 0; i < carried; ++i) {
    const auto& result = results[i];
    // A short write without a refusal, such as 60 of 100 bytes, is taken as a full disk.
    if (result.refusal == Refusal::diskFull ||
        (result.refusal == Refusal::none && result.written < requests[i].length)) {
      abandon(number);  // the number is free before the condition arrives
      raise(conditions::kDiskFull);
    }
    // Unlike a full disk, these refusals leave the number open.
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
  // The descriptor is closed even when the sync fails, and the sync's refusal is then the one
  // raised.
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
    // The pattern is the name cut to 8.3: LETTERS*.TEXT deletes what LETTERS*.TEX matches.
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
    // A file that vanished since the search is skipped; if nothing else is left, kFileNotFound
    // follows.
    if (entry.refusal == Refusal::notFound) continue;
    raiseFor(entry.refusal, kDelete, kDeleteOtherwise);
    if (entry.value.kind != disk::EntryKind::file) continue;
    if (heldOpen(entry.value.identity)) raise(conditions::kFileAlreadyOpen);
    // These pointers refer into matches, which must not change from here on.
    files.push_back(&match);
  }
  if (files.empty()) raise(conditions::kFileNotFound);
  // The first refusal ends the deletion, and the files removed before it stay deleted.
  for (const disk::DosName* file : files) {
    const Refusal refusal = io.removeFile(dir, file->hostName.c_str());
    if (refusal == Refusal::none) disk_.markGone(directory.value, file->hostName);
    raiseFor(refusal, kDelete, kDeleteOtherwise);
  }
}

void FileServices::rename(std::string_view from, std::string_view to) {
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
  // A missing target directory is reported as a missing path, to keep it apart from a missing
  // file.
  raiseFor(toDirectory.refusal == Refusal::notFound ? Refusal::pathNotFound : toDirectory.refusal,
           kRename, kRenameOtherwise);
  auto toName = disk_.find(toDirectory.value, target.file);
  raiseFor(toName.refusal, kRename, kRenameOtherwise);

  const Refusal refusal = io.rename(fromDirectory.value.fd.get(), fromName.value.hostName.c_str(),
                                    toDirectory.value.fd.get(), toName.value.hostName.c_str());
  raiseFor(refusal, kRename, kRenameOtherwise);
  // The name records change only after the host has renamed the file, so a refused rename leaves
  // them as they were.
  disk_.markGone(fromDirectory.value, fromName.value.hostName);
  disk_.claim(toDirectory.value, toName.value.shortName, toName.value.hostName);
}

}  // namespace fp
