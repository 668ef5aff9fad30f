#include "files/file_names.h"

#include "conditions/condition.h"
#include "conditions/condition_numbers.h"
#include "files/refusal_conditions.h"
#include "platform/dos/short_name.h"

namespace fp {
namespace {

using disk::NamePart;

constexpr std::size_t kFilePathLimit = 129;

// Letters a to z upper-cased.
std::string upperAToZ(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return out;
}

// Checks one part and, where it has an 8.3 form, cuts it to that; nothing when it breaks the
// rules whatever its length.
std::optional<NamePart> formPart(std::string_view part) {
  if (part.empty() || part.front() == ' ') return std::nullopt;
  for (char ch : part) {
    if (disk::isForbiddenNameChar(static_cast<std::uint8_t>(ch))) return std::nullopt;
  }
  const std::string upper = upperAToZ(part);
  const std::string_view name = upper;
  const auto dot = name.find('.');
  const auto base = name.substr(0, dot);
  const auto extension = dot == name.npos ? std::string_view() : name.substr(dot + 1);
  if (dot == name.npos && base.size() > 8) {
    // A dot after the eighth character: what follows is the extension.
    return NamePart{std::string(part),
                    std::string(base.substr(0, 8)) + "." + std::string(base.substr(8, 3)), false};
  }
  // A leading dot or a second one: no 8.3 form, only a host name typed in full can match.
  if (base.empty() || extension.find('.') != extension.npos) {
    return NamePart{std::string(part), "", false};
  }
  std::string cut(base.substr(0, 8));
  if (!extension.empty()) cut += "." + std::string(extension.substr(0, 3));
  const bool fits = base.size() <= 8 && extension.size() <= 3;
  return NamePart{std::string(part), std::move(cut), fits};
}

// Slashes made backslashes, trailing blanks dropped; the case stays, for the look-up.
std::string normalised(std::string_view name) {
  std::string out(name);
  for (char& ch : out) {
    if (ch == '/') ch = '\\';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The part as a DOS path shows it: its 8.3 form, or upper-cased in full when it has none.
std::string shownPart(const NamePart& part) {
  return part.fits ? part.cut : upperAToZ(part.typed);
}

// A relative name under a DOS directory path, without its drive (C:\WORK and A.TXT give
// \WORK\A.TXT).
std::string underDrive(std::string_view dosPath, std::string_view relative) {
  return disk::joinDosPath(dosPath.substr(2), relative);
}

// A leading "X:" taken off `rest` as the drive letter X, upper-cased; `drive` stays as it is
// when the name gives none.
void takeDrive(std::string_view& rest, char& drive) {
  if (rest.size() < 2 || rest[1] != ':') return;
  drive = upperAToZ(rest.substr(0, 1))[0];
  rest.remove_prefix(2);
}

}  // namespace

std::optional<std::vector<NamePart>> formParts(std::string_view absolute, bool trailingSeparator,
                                               bool& wildcard) {
  wildcard = false;
  if (absolute.empty() || absolute.front() != '\\') return std::nullopt;
  absolute.remove_prefix(1);
  if (trailingSeparator && !absolute.empty() && absolute.back() == '\\') absolute.remove_suffix(1);
  std::vector<NamePart> parts;
  if (absolute.empty()) return parts;
  bool lastHadWildcard = false;
  for (;;) {
    const auto separator = absolute.find('\\');
    const auto part = absolute.substr(0, separator);
    if (lastHadWildcard) return std::nullopt;  // a wildcard in a directory part
    if (part == ".") {
      // dropped
    } else if (part == "..") {
      if (parts.empty()) return std::nullopt;  // above the root
      parts.pop_back();
    } else {
      auto formed = formPart(part);
      if (!formed) return std::nullopt;
      lastHadWildcard = part.find_first_of("*?") != part.npos;
      if (lastHadWildcard) {
        // A pattern follows the rules as written: it must have an 8.3 form, and is cut to it.
        if (formed->cut.empty()) return std::nullopt;
        formed->fits = true;
      }
      parts.push_back(std::move(*formed));
    }
    if (separator == absolute.npos) break;
    absolute.remove_prefix(separator + 1);
  }
  wildcard = lastHadWildcard;
  return parts;
}

std::string joinDosPath(char drive, const std::vector<NamePart>& parts) {
  std::string path{drive, ':', '\\'};
  for (const auto& part : parts) path = disk::joinDosPath(path, shownPart(part));
  return path;
}

FormedName formFileName(disk::DosDisk& disk, std::string_view name, bool wildcards) {
  const std::string text = normalised(name);
  std::string_view rest = text;
  char drive = disk::kCurrentDrive;
  takeDrive(rest, drive);
  if (disk.drives().find(drive) == nullptr) raise(conditions::kDeviceUnavailable);
  {
    auto root = disk.openRoot(drive);
    raiseFor(root.refusal, kDriveReadRefusals, conditions::kDeviceIoError);
  }
  std::string absolute(rest);
  const bool relative = !rest.starts_with('\\');
  if (relative) absolute = underDrive(disk.currentDirectory(drive), absolute);

  bool wildcard = false;
  auto parts = formParts(absolute, false, wildcard);
  if (!parts || parts->empty() || (wildcard && !wildcards)) raise(conditions::kBadFileName);
  FormedName formed;
  formed.drive = drive;
  formed.relative = relative;
  formed.fullPath = joinDosPath(drive, *parts);
  if (formed.fullPath.size() > kFilePathLimit) raise(conditions::kBadFileName);
  formed.file = std::move(parts->back());
  parts->pop_back();
  formed.directories = std::move(*parts);
  formed.wildcard = wildcard;
  return formed;
}

std::string formListPath(disk::DosDisk& disk, std::string_view cleanedValue,
                         std::string_view listPath) {
  const std::string text = normalised(cleanedValue);
  if (text.empty()) raise(conditions::kPathNotFound);
  std::string_view rest = text;
  char drive = listPath.empty() ? disk::kCurrentDrive : listPath[0];
  takeDrive(rest, drive);
  const bool absoluteGiven = rest.starts_with('\\');
  if (disk.drives().find(drive) == nullptr)
    raise(absoluteGiven ? conditions::kDeviceUnavailable : conditions::kPathNotFound);

  std::string absolute(rest);
  if (!absoluteGiven) {
    const std::string base = !listPath.empty() && drive == listPath[0]
                                 ? std::string(listPath)
                                 : disk.currentDirectory(drive);
    absolute = underDrive(base, absolute);
  }
  bool wildcard = false;
  auto parts = formParts(absolute, true, wildcard);
  if (!parts || wildcard) raise(conditions::kPathNotFound);
  if (joinDosPath(drive, *parts).size() > disk::kDosPathLimit) raise(conditions::kPathNotFound);

  auto directory = disk.openDirectory(drive, *parts);
  raiseFor(directory.refusal, kDriveReadRefusals, conditions::kPathNotFound);
  return directory.value.dosPath;
}

}  // namespace fp
