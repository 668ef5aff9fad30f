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

std::optional<NamedFile> FileServices::namedFile(std::string_view name) {
  std::optional<FormedName> formed;
  try {
    formed = formFileName(disk_, name, false);
  } catch (const Condition&) {
    return std::nullopt;  // a name that cannot be opened leads to no file
  }
  auto resolved = disk::resolveFile(disk_, formed->drive, formed->directories, formed->file);
  if (!resolved.ok()) return std::nullopt;

  // The name rules' parts keep the user's own spelling, the current directory's parts included.
  const auto& hostParts = resolved.value.hostParts;
  bool same = formed->directories.size() + 1 == hostParts.size();
  for (std::size_t i = 0; same && i < formed->directories.size(); ++i) {
    same = cp850::toUtf8(formed->directories[i].typed) == hostParts[i];
  }
  same = same && cp850::toUtf8(formed->file.typed) == hostParts.back();
  return NamedFile{std::move(resolved.value.hostPath), same, resolved.value.facts};
}

}  // namespace fp
