#pragma once
// What the warning adds to its five lines where the DOS view would hide the truth about the
// file: its name on the host, its other names, and a disk that may keep old copies of it. And
// how a line too long for the box is cut so that what matters in it stays in view.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/named_file.h"
#include "platform/forms/message_box.h"

namespace fp::wipe {

// The widest text line a message box shows without wrapping it.
inline constexpr std::size_t kWarningWidth = forms::kWidestTextArea;

struct WarningNotes {
  std::string hostPath;          // code page 850; empty when the path shows the host's name
  std::uint64_t otherNames = 0;  // the file's other hard links
  bool oldCopiesMayStay = false;
};

// The notes for the file that the path leads to; none for a path that leads to no file.
WarningNotes warningNotes(const std::optional<NamedFile>& file);

// A host path as the screen can show it: code page 850, each character it lacks, each byte of
// no valid character and each control character as "?".
std::string shownHostPath(std::string_view hostPath);

// The path line of the warning: the path as it stands when it fits, else without the spaces
// around it and, when still too long, cut in its middle with "..." so that its drive and its
// file name stay in view (the end of a file name too long even for that).
std::string fittedPath(std::string_view typed, std::size_t width = kWarningWidth);

// The host path in parentheses, cut at its front with "..." when it does not fit.
std::string hostPathLine(std::string_view shownPath, std::size_t width = kWarningWidth);

}  // namespace fp::wipe
