#pragma once
// A form description: the data from which the toolkit creates a form and its controls. It is
// written as constant tables (designated initialisers, one row per control); loading turns it
// into windows. Each control has a number, its position in `controls` counting the form as 0,
// which fixes the order of creation; a control's container is named and must be the form, a
// frame or (for menu items) a menu title.
//
// Every setting is one the toolkit acts on; a setting that a control's kind does not have keeps
// the value it has here, and loading refuses what it would otherwise store and ignore
// (form_settings.h). So the values here are the ones a description need not write.

#include <cstdint>
#include <span>
#include <string_view>

namespace fp::forms {

enum class ControlKind : std::uint8_t {
  kCommandButton,
  kLabel,
  kTextBox,
  kFrame,
  kOptionButton,
  kDriveList,
  kDirectoryList,
  kFileList,
  kMenuTitle,
  kMenuItem,
};

enum class ScrollBars : std::uint8_t { kNone, kHorizontal, kVertical, kBoth };
enum class Alignment : std::uint8_t { kLeft, kRight, kCentre };

struct ControlDescription {
  std::string_view name{};
  ControlKind kind = ControlKind::kLabel;
  std::string_view container{};
  int top = 0;
  int left = 0;
  int height = 1;
  int width = 1;
  int tabIndex = 0;
  std::uint8_t backColour = 7;
  std::uint8_t foreColour = 0;
  // The caption of a button, label, frame, option button or menu entry; the text of a text box.
  // The lists start empty: the drive list on the current drive, the directory and file lists on
  // its current directory.
  std::string_view caption{};
  bool visible = true;
  bool enabled = true;
  bool tabStop = true;
  // Option button: selected.
  bool value = false;
  // Text box.
  bool multiLine = false;
  int borderStyle = 0;  // 0 none, 1 single-lined
  ScrollBars scrollBars = ScrollBars::kNone;
  // Command button: Enter that the focused control does not use presses the default button,
  // Esc the cancel button; a form has at most one of each.
  bool defaultButton = false;
  bool cancelButton = false;
  // Label: autoSize makes it one line as wide as its caption.
  Alignment alignment = Alignment::kLeft;
  bool autoSize = false;
  // File list: the pattern, and which files it shows by their attributes (shown_files.h).
  std::string_view pattern = "*.*";
  bool normalFiles = true;
  bool archiveFiles = true;
  bool readOnlyFiles = true;
  bool hiddenFiles = false;
  bool systemFiles = false;
  // Menu item.
  bool separator = false;
  bool checked = false;
};

struct FormDescription {
  std::string_view name{};
  int top = 0;
  int left = 0;
  int height = 25;
  int width = 80;
  int borderStyle = 0;  // borderless: no title bar, so no caption and no control menu
  std::string_view caption{};
  // Switched off when a borderless form is created.
  bool controlBox = true;
  bool minButton = true;
  bool maxButton = true;
  std::uint8_t backColour = 7;
  std::uint8_t foreColour = 0;
  bool visible = true;
  bool enabled = true;
  std::span<const ControlDescription> controls{};
};

}  // namespace fp::forms
