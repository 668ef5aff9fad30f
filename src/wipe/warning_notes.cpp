#include "wipe/warning_notes.h"

#include <algorithm>

#include "platform/codepage/cp850.h"
#include "wipe/wipe_names.h"

namespace fp::wipe {
namespace {

constexpr std::string_view kEllipsis = "...";

bool isSeparator(char ch) {
  return ch == '\\' || ch == '/';
}

}  // namespace

WarningNotes warningNotes(const Pin& pin) {
  WarningNotes notes;
  if (!pin.target) return notes;
  const PinnedTarget& file = *pin.target;
  if (file.hiddenByDosView) notes.hostPath = shownHostPath(file.hostPath);
  notes.otherNames = file.facts.links > 1 ? file.facts.links - 1 : 0;
  notes.oldCopiesMayStay = file.oldCopiesMayStay();
  // The target itself under the buffer name is no leftover: it is what goes.
  if (file.beside && !file.beside->isTarget) {
    notes.leftover = file.beside->writable() ? LeftoverNote::goesToo : LeftoverNote::stopsTheWipe;
  }
  return notes;
}

std::string shownHostPath(std::string_view hostPath) {
  std::string shown = cp850::fromUtf8Replacing(hostPath, '?');
  for (char& ch : shown) {
    const auto code = static_cast<unsigned char>(ch);
    if (code < 32 || code == 127) ch = '?';  // a line break in a name must not break the box
  }
  return shown;
}

std::string fittedPath(std::string_view typed, std::size_t width) {
  if (typed.size() <= width) return std::string(typed);
  // The spaces around it name nothing (the wipe drops them), so a path that must be cut loses
  // them first.
  std::string trimmed = trimSpaces(typed);
  const std::string_view path = trimmed;
  if (path.size() <= width) return trimmed;
  // The drive and the separator after it stay in front, the file name behind the ellipsis: the
  // name as the wipe splits it off, with its separator.
  std::size_t drive = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  if (drive < path.size() && isSeparator(path[drive])) ++drive;
  std::size_t nameAt = std::max(directoryPart(path).size(), drive);
  if (nameAt > drive) --nameAt;
  const std::size_t room = width - kEllipsis.size();
  std::string_view name = path.substr(nameAt);
  if (name.size() > room - drive) name = name.substr(name.size() - (room - drive));
  std::string line(path.substr(0, room - name.size()));
  line += kEllipsis;
  line += name;
  return line;
}

std::string hostPathLine(std::string_view shownPath, std::size_t width) {
  const std::size_t room = width - 2;  // the parentheses
  std::string line = "(";
  if (shownPath.size() > room) {
    line += kEllipsis;
    line += shownPath.substr(shownPath.size() - (room - kEllipsis.size()));
  } else {
    line += shownPath;
  }
  line += ")";
  return line;
}

}  // namespace fp::wipe

namespace fp::wipe {

std::string leftoverLine(LeftoverNote note) {
  switch (note) {
    case LeftoverNote::none:
      return "";
    case LeftoverNote::goesToo:
      return std::string(kBufferFileName) + ", LEFT HERE BEFORE, GOES TOO.";
    case LeftoverNote::stopsTheWipe:
      return std::string(kBufferFileName) + " HERE CANNOT GO: IT STOPS THE WIPE.";
  }
  return "";
}

std::string warnedAgainLine(WarnedAgain again) {
  switch (again) {
    case WarnedAgain::no:
      return "";
    case WarnedAgain::anotherFile:
      return "THIS IS ANOTHER FILE THAN THE ONE YOU WERE WARNED OF.";
    case WarnedAgain::anotherDisk:
      return "ANOTHER DISK IS IN THE DRIVE NOW.";
    case WarnedAgain::anotherLeftover:
      return std::string(kBufferFileName) + " HERE IS ANOTHER FILE THAN YOU WERE WARNED OF.";
  }
  return "";
}

}  // namespace fp::wipe
