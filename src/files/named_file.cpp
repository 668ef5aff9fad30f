// FileServices::namedFile: the file a name leads to, and whether the name spells it as the host
// does.

#include <optional>
#include <string>
#include <vector>

#include "conditions/condition.h"
#include "files/file_names.h"
#include "files/file_services.h"
#include "platform/codepage/cp850.h"
#include "platform/disk/resolved_file.h"

namespace fp {
namespace {

void appendParts(std::vector<std::string>& parts, std::string_view path) {
  while (!path.empty()) {
    const auto end = path.find_first_of("\\/");
    const std::string_view part = path.substr(0, end);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    path.remove_prefix(end == path.npos ? path.size() : end + 1);
  }
}

// The parts of a name below its drive's root with the user's own spelling: the name rules'
// walk (slashes as separators, "." dropped, ".." going up, a relative name under the drive's
// current directory) without their upper-casing and cutting.
std::vector<std::string> spelledParts(disk::DosDisk& disk, std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  char drive = 'C';
  if (name.size() >= 2 && name[1] == ':') {
    drive = name[0] >= 'a' && name[0] <= 'z' ? static_cast<char>(name[0] - 'a' + 'A') : name[0];
    name.remove_prefix(2);
  }
  std::vector<std::string> parts;
  if (name.empty() || (name.front() != '\\' && name.front() != '/')) {
    appendParts(parts, std::string_view(disk.currentDirectory(drive)).substr(2));
  }
  appendParts(parts, name);
  return parts;
}

}  // namespace

std::optional<NamedFile> FileServices::namedFile(std::string_view name) {
  std::optional<FormedName> formed;
  try {
    formed = formFileName(disk_, name, false);
  } catch (const Condition&) {
    return std::nullopt;  // a name that cannot be opened leads to no file
  }
  auto resolved = disk::resolveFile(disk_, formed->drive, formed->directories, formed->file);
  if (!resolved.ok()) return std::nullopt;

  const std::vector<std::string> spelled = spelledParts(disk_, name);
  bool same = spelled.size() == resolved.value.hostParts.size();
  for (std::size_t i = 0; same && i < spelled.size(); ++i) {
    same = cp850::toUtf8(spelled[i]) == resolved.value.hostParts[i];
  }
  return NamedFile{std::move(resolved.value.hostPath), same, resolved.value.facts};
}

}  // namespace fp
