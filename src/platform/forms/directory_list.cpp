/*
 * Shows a path as a list of its levels and subdirectories, and changes that path when an entry is
 * opened. Both the first load and later assignments go through the same two steps: fill reads the
 * directory into a separate result, then take stores it. Since reading comes first, a failure
 * there leaves the old list in place. Opening an entry by key or mouse ends in setPath, which
 * alone raises the change event.
 */
#include "platform/forms/directory_list.h"

#include <algorithm>

#include "conditions/condition.h"
#include "conditions/failure_handler.h"
#include "platform/forms/form.h"
#include "platform/forms/list_source.h"
#include "platform/forms/list_values.h"
#include "platform/forms/toolkit.h"

namespace fp::forms {
DirectoryList::DirectoryList(Form& form, const ControlDescription& description, Control* container)
    : Control(form, description, container),
      source_(form.toolkit().listSource()),
      caption_(description.caption) {}

void DirectoryList::formLoaded() {
  std::string path = startingListPath(source_, caption_);
  // Filled in a statement of its own: as an argument beside std::move(path) it might be evaluated
  // after the path had been moved from.
  auto filled = fill(path);
  take(std::move(path), std::move(filled));
}

// The path C:\DOCS\OLD gives "C:\", " DOCS" and "  OLD", with current at 2, then its
// subdirectories behind three blanks. A root skips the loop and leaves current at 0. Texts and
// paths are added in pairs, so one index serves both lists.
DirectoryList::Filled DirectoryList::fill(const std::string& path) const {
  Filled out;
  // The root "C:\" and then each directory below it.
  std::string level = path.substr(0, 3);
  out.shown.push_back(level);
  out.paths.push_back(level);
  int depth = 0;
  std::size_t start = 3;
  while (start < path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    ++depth;
    const std::string name = path.substr(start, end - start);
    level = path.substr(0, end);
    out.shown.push_back(std::string(depth, ' ') + name);
    out.paths.push_back(level);
    start = end + 1;
  }
  out.current = depth;
  for (const std::string& name : toolkit().listReader().read(path)->subdirectories()) {
    out.shown.push_back(std::string(depth + 1, ' ') + name);
    out.paths.push_back(source_.joinPath(path, name));
  }
  return out;
}

void DirectoryList::take(std::string path, Filled filled) {
  path_ = std::move(path);
  paths_ = std::move(filled.paths);
  entries_.setItems(std::move(filled.shown), filled.current, rowsShown());
}

void DirectoryList::setPath(std::string_view value) {
  const std::string cleaned = cleanListPath(value);
  std::string formed = source_.formListPath(cleaned, path_);
  // Compared in its full form, so a relative value that leads back to the current directory raises
  // no change event.
  if (formed == path_) return;
  // The file list that the change handler points here reads what this list has just read.
  ListReader::Together together(toolkit().listReader());
  auto filled = fill(formed);
  take(std::move(formed), std::move(filled));
  fire(Event::kChange);
}

void DirectoryList::openEntry(int index) {
  FailureHandler onFailure;
  if (auto number = onFailure.run([&] { setPath(itemPath(index)); })) {
    onFailure.handle([&] { form().toolkit().reportCondition(*number); });
    onFailure.resume();
  }
}

std::string DirectoryList::itemPath(int index) const {
  return index >= 0 && index < static_cast<int>(paths_.size()) ? paths_[index] : std::string();
}

int DirectoryList::rowsShown() const {
  return listArea(screenRect()).height;
}

bool DirectoryList::handleKey(const terminal::KeyEvent& key) {
  if (key.alt) return false;
  if (key.key == terminal::Key::kEnter) {
    if (entries_.index() >= 0) openEntry(entries_.index());
    // Enter counts as used even with nothing highlighted, so it does not go on to the form's
    // default button.
    return true;
  }
  return entries_.navigate(key.key, rowsShown());
}

void DirectoryList::handlePress(CellPosition cell, bool doubleClick) {
  const screen::Rect area = listArea(screenRect());
  // A press on a row outside the list area, such as the border, selects nothing.
  if (cell.row < area.top || cell.row >= area.top + area.height) return;
  const int index = entries_.itemAtRow(cell.row - area.top);
  if (index < 0) return;
  entries_.select(index, rowsShown());
  if (doubleClick) openEntry(index);
}

void DirectoryList::handleWheel(int rows) {
  entries_.scroll(rows, rowsShown());
}

int DirectoryList::levelShift() const {
  const std::string shown = entries_.item(entries_.index());
  // An empty text has no non-blank character, and the minimum turns npos into its length, 0.
  const int indent = static_cast<int>(std::min(shown.find_first_not_of(' '), shown.size()));
  const int over = static_cast<int>(shown.size()) - listArea(screenRect()).width;
  // In a box 10 wide, 4 blanks and an 8-letter name are 2 too long, so the shift is 2. A 14-letter
  // name is 8 too long, but the shift stops at the 4 blanks.
  return over > 0 ? std::min(indent, over) : 0;
}

void DirectoryList::draw(screen::ScreenBuffer& buf, const Appearance&) const {
  drawListBox(buf, screenRect(), entries_, shownFore(), backColour(), hasFocus(), levelShift());
}

}  // namespace fp::forms
