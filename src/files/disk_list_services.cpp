#include "files/disk_list_services.h"

#include "conditions/condition.h"
#include "files/file_names.h"
#include "files/refusal_conditions.h"
#include "platform/disk/name_pattern.h"

namespace fp {
namespace {

using disk::Refusal;

constexpr RefusalCondition kListRead[] = {{Refusal::unknownUnit, 68}, {Refusal::noHandles, 67}};
constexpr ConditionNumber kListReadOtherwise = 76;

}  // namespace

std::vector<std::string> DiskListServices::driveValues() {
  disk_.drives().refresh();
  std::vector<std::string> values;
  for (const auto& drive : disk_.drives().drives())
    values.push_back(disk::DriveTable::driveValue(drive));
  return values;
}

std::string DiskListServices::currentDirectory(char letter) {
  if (!hasDrive(letter)) raise(68);
  return disk_.currentDirectory(letter);
}

std::string DiskListServices::formListPath(std::string_view cleanedValue,
                                           std::string_view listPath) {
  return fp::formListPath(disk_, cleanedValue, listPath);
}

// A path the list formed earlier: its parts are short names already.
disk::DosDirectory DiskListServices::openListed(std::string_view path) {
  if (path.size() < 3 || path[1] != ':') raise(76);
  bool wildcard = false;
  auto parts = formParts(path.substr(2), true, wildcard);
  if (!parts || wildcard) raise(76);
  auto directory = disk_.openDirectory(path[0], *parts);
  raiseFor(directory.refusal, kListRead, kListReadOtherwise);
  return std::move(directory.value);
}

std::vector<std::string> DiskListServices::subdirectories(std::string_view path) {
  auto directory = openListed(path);
  auto names = disk_.subdirectories(directory);
  raiseFor(names.refusal, kListRead, kListReadOtherwise);
  return std::move(names.value);
}

std::vector<std::string> DiskListServices::files(std::string_view path, std::string_view pattern) {
  auto directory = openListed(path);
  auto names = disk_.fileNames(directory, disk::NamePattern(pattern));
  raiseFor(names.refusal, kListRead, kListReadOtherwise);
  return std::move(names.value);
}

}  // namespace fp
