#include "wipe/warning_notes.h"

#include <algorithm>
#include <vector>

#include "platform/forms/text_layout.h"
#include "wipe/wipe_names.h"

namespace fp::wipe {
namespace {

constexpr std::string_view kEllipsis = "...";

bool isSeparator(char ch) {
  return ch == '\\' || ch == '/';
}

}  // namespace

WarningNotes warningNotes(const Pin& pin, const cp850::NameCharset& names) {
  WarningNotes notes;
  if (!pin.target) return notes;
  const PinnedTarget& file = *pin.target;
  // A letter other than C: stands for a mount in this run only: it does not tell which disk
  // the file is on.
  const bool onAnotherDrive = file.file.drive != disk::kCurrentDrive;
  if (file.hiddenByDosView || onAnotherDrive) notes.hostPath = shownHostPath(file.hostPath, names);
  notes.otherNames = file.facts.links > 1 ? file.facts.links - 1 : 0;
  notes.oldCopiesMayStay = file.oldCopiesMayStay();
  // The target itself under the buffer name is no leftover: it is what goes.
  if (file.beside && !file.beside->isTarget) {
    notes.leftover = file.beside->writable() ? LeftoverNote::goesToo : LeftoverNote::stopsTheWipe;
  }
  return notes;
}

std::string shownHostPath(std::string_view hostPath, const cp850::NameCharset& names) {
  // Name by name: each reads in its own way (one UTF-8, the next in the locale's set).
  std::string shown;
  for (std::size_t at = 0; at <= hostPath.size();) {
    const std::size_t end = std::min(hostPath.find('/', at), hostPath.size());
    shown += names.readReplacing(hostPath.substr(at, end - at), '?');
    if (end < hostPath.size()) shown += '/';
    at = end + 1;
  }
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

std::size_t widestLine(std::string_view text) {
  std::size_t widest = 0;
  for (const std::string_view line : forms::messageLines(text))
    widest = std::max(widest, line.size());
  return widest;
}

namespace {

// The lines of a note broken greedily at blanks to `width`: each takes as many words as fit;
// a word wider than that stands alone.
std::vector<std::string_view> brokenAt(std::string_view note, std::size_t width) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;  // of the line being filled
  std::size_t end = 0;    // of its last word
  for (std::size_t at = 0; at < note.size();) {
    const std::size_t wordEnd = std::min(note.find(' ', at), note.size());
    if (end > start && wordEnd - start > width) {
      lines.push_back(note.substr(start, end - start));
      start = at;
    }
    end = wordEnd;
    at = note.find_first_not_of(' ', wordEnd);
    if (at == std::string_view::npos) break;
  }
  if (end > start) lines.push_back(note.substr(start, end - start));
  return lines;
}

}  // namespace

std::string wrappedNote(std::string_view note, std::size_t width) {
  if (note.size() <= width) return std::string(note);
  // The fewest lines it takes, then the narrowest width that still takes no more: the lines
  // come out as even as they can.
  const std::size_t fewest = brokenAt(note, width).size();
  while (width > 1 && brokenAt(note, width - 1).size() == fewest) --width;
  std::string lines;
  for (const std::string_view line : brokenAt(note, width)) {
    if (!lines.empty()) lines += '\r';
    lines += line;
  }
  return lines;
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
