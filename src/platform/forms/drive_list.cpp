/*
 * Keeps two item lists: drives_ holds the settled drives and the selected one, while choice_ is
 * filled afresh at each opening and carries just the highlight. Keys, presses and the wheel act on
 * choice_, so closing without a pick has nothing to undo. A pick closes the list and hands the
 * item's text to setDrive, the one place that changes drives_ once formLoaded has filled it.
 */
#include "platform/forms/drive_list.h"

#include <algorithm>

#include "conditions/condition.h"
#include "conditions/condition_numbers.h"
#include "platform/codepage/upper_case.h"
#include "platform/forms/drawing.h"
#include "platform/forms/form.h"
#include "platform/forms/list_source.h"
#include "platform/forms/toolkit.h"

namespace fp::forms {
namespace {

constexpr int kMostRowsShown = 8;

// The letter must come in upper case, as only the listed value is folded. With "C:" and "D:
// [DATA]", 'D' gives 1 and 'E' gives -1.
int indexOfDrive(const std::vector<std::string>& values, std::uint8_t letter) {
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!values[i].empty() && upperCase(static_cast<std::uint8_t>(values[i][0])) == letter)
      return static_cast<int>(i);
  return -1;
}

}  // namespace

DriveList::DriveList(Form& form, const ControlDescription& description, Control* container)
    : Control(form, description, container), source_(form.toolkit().listSource()) {}

void DriveList::formLoaded() {
  auto values = source_.driveValues();
  // Searched before the next line moves the values away.
  const int current = indexOfDrive(values, static_cast<std::uint8_t>(source_.currentDrive()));
  drives_.setItems(std::move(values), current, 1);
}

void DriveList::setDrive(std::string_view value) {
  if (value.empty()) raise(conditions::kInvalidPropertyValue);
  const std::uint8_t letter = upperCase(static_cast<std::uint8_t>(value[0]));
  if (!source_.hasDrive(static_cast<char>(letter))) raise(conditions::kDeviceUnavailable);
  // With "D: [DATA]" selected, the value "d:" folds to 'D', matches at 0 and returns without an
  // event. With no drive selected the one entry is empty and never matches.
  if (indexOfDrive({drive()}, letter) == 0) return;
  auto values = source_.driveValues();
  const int index = indexOfDrive(values, letter);
  // The listing is a second query after hasDrive, so the letter can be absent from it. Raising
  // here leaves drives_ as it was.
  if (index < 0) raise(conditions::kDeviceUnavailable);
  drives_.setItems(std::move(values), index, 1);
  fire(Event::kChange);
}

int DriveList::dropRows() const {
  // No drives give 1 row, five give 5, twelve give 8; the rest are reached by scrolling.
  return std::min(kMostRowsShown, std::max(1, open_ ? choice_.count() : drives_.count()));
}

screen::Rect DriveList::dropRect() const {
  const screen::Rect r = screenRect();
  // Starts on the row under the control and is two rows taller than the items shown: height 7 for
  // five drives.
  return {r.top + 1, r.left, dropRows() + 2, r.width};
}

void DriveList::openList() {
  // The drives the system has now: one mounted since the list was filled is offered; one
  // unmounted since keeps its letter and its place (its pick is a drive not ready).
  auto values = source_.driveValues();
  const std::string shown = drive();
  const int current =
      shown.empty() ? -1 : indexOfDrive(values, upperCase(static_cast<std::uint8_t>(shown[0])));
  // The flag and the new items must both be in place before dropRows() is called below, since it
  // counts choice_ only while the list is open.
  open_ = true;
  choice_.setItems(std::move(values), current, 1);
  choice_.select(current, dropRows());
}

void DriveList::pick(int index) {
  // Closed first, so that a change handler run by setDrive, or a condition it raises, finds the
  // list shut.
  open_ = false;
  if (index >= 0) setDrive(choice_.item(index));
}

bool DriveList::overlayContains(CellPosition cell) const {
  const screen::Rect r = screenRect();
  const screen::Rect drop = dropRect();
  return r.contains(cell.row, cell.col) || drop.contains(cell.row, cell.col);
}

bool DriveList::handleKey(const terminal::KeyEvent& key) {
  using terminal::Key;
  if (!open_) {
    const bool opens = key.key == Key::kEnter || key.key == Key::kUp || key.key == Key::kDown ||
                       (key.key == Key::kChar && key.ch == ' ' && !key.alt);
    if (!opens) return false;
    openList();
    return true;
  }
  if (key.key == Key::kEscape) {
    open_ = false;
    return true;
  }
  if (key.key == Key::kTab || key.key == Key::kBackTab) {
    open_ = false;
    return false;  // the focus moves on as well
  }
  if (key.alt && key.key == Key::kChar) {
    open_ = false;
    return false;  // an access key (Alt+E, Alt+H) acts as well
  }
  // A space with Alt has already left above. With nothing highlighted the index is -1 and pick
  // just closes the list.
  if (key.key == Key::kEnter || (key.key == Key::kChar && key.ch == ' ') ||
      (key.alt && key.key == Key::kUp)) {
    pick(choice_.index());
    return true;
  }
  // Keys that reach this point count as used even when they move nothing, so they go no further
  // while the list is open.
  if (!key.alt) choice_.navigate(key.key, dropRows());
  return true;
}

void DriveList::handlePress(CellPosition cell, bool) {
  if (!open_) {
    openList();
    return;
  }
  const screen::Rect area = listArea(dropRect());
  // The third row of the list area asks for row 2; a press outside the area gives -1 and closes
  // the list without a pick.
  const int index = area.contains(cell.row, cell.col) ? choice_.itemAtRow(cell.row - area.top) : -1;
  if (index >= 0) {
    pick(index);
  } else {
    open_ = false;
  }
}

void DriveList::handleWheel(int rows) {
  if (open_) choice_.scroll(rows, dropRows());
}

void DriveList::draw(screen::ScreenBuffer& buf, const Appearance&) const {
  const screen::Rect r = screenRect();
  const std::uint8_t fg = shownFore();
  const bool focused = hasFocus();
  // The last column is kept for the arrow, so a width of 20 leaves 19 for the text. Focus swaps
  // the text's colours, not the arrow's.
  draw::text(buf, r.top, r.left, drive(), r.width - 1, focused ? backColour() : fg,
             focused ? fg : backColour());
  buf.put(r.top, r.left + r.width - 1, {draw::glyph::kArrowDown, fg, backColour()});
}

void DriveList::drawOverlay(screen::ScreenBuffer& buf, const Appearance&) const {
  if (!open_) return;
  drawListBox(buf, dropRect(), choice_, foreColour(), backColour(), true);
}

}  // namespace fp::forms
