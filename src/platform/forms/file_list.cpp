/*
 * Shows the files of one path and pattern, and raises click events as they are picked. Loading,
 * assignments and refresh() all read through filesOf into a local list first and store the path,
 * pattern and rows afterwards, so a read that fails leaves the three agreeing with each other. The
 * number of visible rows is worked out from the control's place at each use, not stored.
 */
#include "platform/forms/file_list.h"

#include <algorithm>

#include "conditions/condition.h"
#include "platform/forms/form.h"
#include "platform/forms/list_source.h"
#include "platform/forms/list_values.h"
#include "platform/forms/toolkit.h"

namespace fp::forms {
FileList::FileList(Form& form, const ControlDescription& description, Control* container)
    : Control(form, description, container),
      source_(form.toolkit().listSource()),
      caption_(description.caption),
      pattern_(cleanListValue(description.pattern)),
      shown_{.normal = description.normalFiles,
             .archive = description.archiveFiles,
             .readOnly = description.readOnlyFiles,
             .hidden = description.hiddenFiles,
             .system = description.systemFiles} {}

void FileList::formLoaded() {
  std::string path = startingListPath(source_, caption_);
  auto files = filesOf(path, pattern_);
  path_ = std::move(path);
  files_.setItems(std::move(files), -1, rowsShown());
}

std::vector<std::string> FileList::filesOf(const std::string& path, const std::string& pattern) {
  return toolkit().listReader().read(path)->files(pattern, shown_);
}

void FileList::setPath(std::string_view value) {
  const std::string cleaned = cleanListPath(value);
  std::string formed = source_.formListPath(cleaned, path_);
  // Compares the formed path, so another spelling of the current directory causes no new read.
  if (formed == path_) return;
  auto files = filesOf(formed, pattern_);
  path_ = std::move(formed);
  files_.setItems(std::move(files), -1, rowsShown());
}

void FileList::setPattern(std::string_view value) {
  std::string cleaned = cleanListValue(value);
  if (cleaned == pattern_) return;
  auto files = filesOf(path_, cleaned);
  pattern_ = std::move(cleaned);
  files_.setItems(std::move(files), -1, rowsShown());
}

std::string FileList::itemPath(int index) const {
  return source_.joinPath(path_, item(index));
}

void FileList::refresh() {
  auto files = filesOf(path_, pattern_);
  // The current item is followed by its text because its index may shift: with "b" current in a,
  // b, c, losing "a" moves it from 1 to 0.
  const std::string current = files_.item(files_.index());
  const auto found = std::find(files.begin(), files.end(), current);
  const int index =
      current.empty() || found == files.end() ? -1 : static_cast<int>(found - files.begin());
  // Taken before setItems replaces the rows. It is used only when no item is current, to scroll
  // the new list by as many rows.
  const int top = files_.top();
  files_.setItems(std::move(files), index, rowsShown());
  if (index < 0) files_.scroll(top, rowsShown());
}

void FileList::pick(int index) {
  files_.select(index, rowsShown());
  fire(Event::kClick);
}

int FileList::rowsShown() const {
  return listArea(screenRect()).height;
}

bool FileList::handleKey(const terminal::KeyEvent& key) {
  if (key.alt) return false;
  if (key.key == terminal::Key::kEnter) {
    // Enter on the current item raises click again; with none current it is used up without an
    // event.
    if (files_.index() >= 0) fire(Event::kClick);
    return true;
  }
  const int before = files_.index();
  if (!files_.navigate(key.key, rowsShown())) return false;
  // A key that leaves the index where it was, such as Down on the last file, is used but raises no
  // click.
  if (files_.index() != before) fire(Event::kClick);
  return true;
}

void FileList::handlePress(CellPosition cell, bool) {
  const screen::Rect area = listArea(screenRect());
  // Only the row is tested, so a press beside the text still counts. With the area at row 5 and 10
  // high, rows 5 to 14 pass and row 7 asks for item row 2.
  if (cell.row < area.top || cell.row >= area.top + area.height) return;
  const int index = files_.itemAtRow(cell.row - area.top);
  if (index >= 0) pick(index);
}

void FileList::handleWheel(int rows) {
  files_.scroll(rows, rowsShown());
}

std::optional<CellPosition> FileList::cursor() const {
  if (files_.index() >= 0) return std::nullopt;
  const screen::Rect area = listArea(screenRect());
  return CellPosition{area.top, area.left};
}

void FileList::draw(screen::ScreenBuffer& buf, const Appearance&) const {
  drawListBox(buf, screenRect(), files_, shownFore(), backColour(), hasFocus());
}

}  // namespace fp::forms
