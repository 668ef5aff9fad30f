#include "files/disk_list_services.h"

#include "conditions/condition.h"
#include "conditions/condition_numbers.h"
#include "files/file_names.h"
#include "files/refusal_conditions.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/name_pattern.h"

namespace fp {
namespace {

// The last argument of both raiseFor() calls, so that opening and listing a directory share one
// fallback.
constexpr ConditionNumber kListReadOtherwise = conditions::kPathNotFound;

}  // namespace

std::vector<std::string> DiskListServices::driveValues() {
  disk_.drives().refresh();
  std::vector<std::string> values;
  for (const auto& drive : disk_.drives().drives())
    values.push_back(disk_.drives().driveValue(drive));
  return values;
}

std::string DiskListServices::currentDirectory(char letter) {
  if (!hasDrive(letter)) raise(conditions::kDeviceUnavailable);
  return disk_.currentDirectory(letter);
}

std::string DiskListServices::formListPath(std::string_view cleanedValue,
                                           std::string_view listPath) {
  return fp::formListPath(disk_, cleanedValue, listPath);
}

// A path the list formed earlier: its parts are short names already.
disk::DosDirectory DiskListServices::openListed(std::string_view path) {
  // The shortest path accepted is a drive, a colon and one more character, as in "C:\"; a bare
  // "C:" raises 76. The check also makes path[0] and substr(2) below valid.
  if (path.size() < 3 || path[1] != ':') raise(conditions::kPathNotFound);
  bool wildcard = false;
  auto parts = formParts(path.substr(2), true, wildcard);
  if (!parts || wildcard) raise(conditions::kPathNotFound);
  auto directory = disk_.openDirectory(path[0], *parts);
  // Must stand before the value is moved out, since a refused open has no directory to give.
  raiseFor(directory.refusal, kDriveReadRefusals, kListReadOtherwise);
  return std::move(directory.value);
}

std::string DiskListServices::joinPath(std::string_view path, std::string_view name) {
  return disk::joinDosPath(path, name);
}

DirectoryContents DiskListServices::read(std::string_view path,
                                         const std::function<void(std::size_t)>& progress) {
  auto directory = openListed(path);
  auto entries = disk_.list(directory, progress);
  raiseFor(entries.refusal, kDriveReadRefusals, kListReadOtherwise);
  // The directory is moved only now, because list() above still needed it.
  return {std::move(directory), std::move(entries.value)};
}

// The entries were read once, by read(); another pattern filters them again without going back to
// the disk.
std::vector<std::string> DirectoryContents::files(std::string_view pattern) const {
  return entries_.files(disk::NamePattern(pattern));
}

std::vector<std::string> DirectoryContents::files(std::string_view pattern,
                                                  const disk::AttributeFilter& filter) const {
  return entries_.files(disk::NamePattern(pattern), filter);
}

}  // namespace fp
