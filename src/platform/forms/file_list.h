#pragma once
// The file list: the files of its path that match its pattern and that its attribute settings
// show (shown_files.h), in ascending order of name; never directories. The arrows, Home,
// End, PgUp and PgDn, a click and Enter pick a file: it becomes the current item and the click
// event is raised. It first reads its directory once the form has loaded, as the directory list
// does.

#include <string>
#include <vector>

#include "platform/forms/control.h"
#include "platform/forms/item_list.h"
#include "platform/forms/shown_files.h"

namespace fp::forms {

class ListSource;

class FileList : public Control {
 public:
  FileList(Form& form, const ControlDescription& description, Control* container);

  // Assigned by the directory list's rules (cleaned, empty raises 76, formed and checked,
  // unchanged after a failure); a different path re-reads the listing. No event.
  const std::string& path() const { return path_; }
  void setPath(std::string_view value);

  // Cleaned like a path; several patterns may be separated by semicolons. A different pattern
  // re-reads the listing at once; the same pattern changes nothing.
  const std::string& pattern() const { return pattern_; }
  void setPattern(std::string_view value);

  // Which files it shows by their attributes: the settings of its description.
  const ShownFiles& shownFiles() const { return shown_; }

  // Re-reads the listing of the path with the current pattern and redraws it; the current item
  // stays current while it is still listed. Raises no click event.
  void refresh();

  // The index of the current item, -1 for none; the text of the item at an index, empty for an
  // index without an item.
  int listIndex() const { return files_.index(); }
  int listCount() const { return files_.count(); }
  std::string item(int index) const { return files_.item(index); }
  // The full path of the item at an index: the list's path and the item's text, joined as the
  // system writes paths (the path and its separator for an index without an item).
  std::string itemPath(int index) const;
  // Makes an item current as the user's pick does, and raises the click event.
  void pick(int index);

  void draw(screen::ScreenBuffer& buf, const Appearance& look) const override;
  bool handleKey(const terminal::KeyEvent& key) override;
  void handlePress(CellPosition cell, bool doubleClick) override;
  void handleWheel(int rows) override;
  // With no file picked, the caret on the list's first row shows that the list holds the focus
  // (with one picked, its reversed colours do).
  std::optional<CellPosition> cursor() const override;
  void formLoaded() override;

 private:
  int rowsShown() const;
  std::vector<std::string> filesOf(const std::string& path, const std::string& pattern);

  ListSource& source_;
  std::string caption_;
  std::string path_;
  std::string pattern_;
  ShownFiles shown_;
  ItemList files_;
};

}  // namespace fp::forms
