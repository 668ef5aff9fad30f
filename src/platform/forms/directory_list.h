#pragma once
// The directory list: the levels of its path from the root down (the root as C:\, each deeper
// level indented one blank more), then the subdirectories of the path one step deeper. The
// arrows, Home, End, PgUp and PgDn move the highlight, a click highlights; Enter or a double
// click opens the highlighted entry, which is an assignment of its path. It first reads its
// directory once the form has loaded: the current directory of the current drive (or its
// caption, as a path relative to that).

#include <string>
#include <vector>

#include "platform/forms/control.h"
#include "platform/forms/item_list.h"

namespace fp::forms {

class ListSource;

class DirectoryList : public Control {
 public:
  DirectoryList(Form& form, const ControlDescription& description, Control* container);

  // A full path: C:\ at a root, C:\DOCS\OLD below it.
  const std::string& path() const { return path_; }
  // The value is cleaned (cleanListPath, which raises 76 for an empty result); the full path is
  // formed and checked (ListSource::formListPath, which raises 76, 68 or a critical failure);
  // after a failure nothing has changed. A path that differs from the current one is stored,
  // the list filled again and the change event raised before returning, its handler finding
  // the directory read already (ListReader); the same path does nothing.
  void setPath(std::string_view value);

  int listIndex() const { return entries_.index(); }
  int listCount() const { return entries_.count(); }
  // The entry as shown (indented) and the directory it stands for; empty for no entry.
  std::string item(int index) const { return entries_.item(index); }
  std::string itemPath(int index) const;

  void draw(screen::ScreenBuffer& buf, const Appearance& look) const override;
  bool handleKey(const terminal::KeyEvent& key) override;
  void handlePress(CellPosition cell, bool doubleClick) override;
  void handleWheel(int rows) override;
  void formLoaded() override;

 private:
  struct Filled {
    std::vector<std::string> shown;
    std::vector<std::string> paths;
    int current = 0;
  };
  // The user opens an entry: the assignment of its path, under a failure handler of its own,
  // which shows the condition upper-cased with OK alone and leaves everything as it was. On
  // Linux a directory that cannot be read, or one removed since the listing, is an everyday
  // thing, not the end of the program.
  void openEntry(int index);
  Filled fill(const std::string& path) const;
  void take(std::string path, Filled filled);
  int rowsShown() const;
  // Deep levels indent a name out of the box: all entries then move left together by as many
  // columns as the highlighted entry's name needs to show, never past its own indentation.
  int levelShift() const;

  ListSource& source_;
  std::string caption_;
  std::string path_;
  std::vector<std::string> paths_;
  ItemList entries_;
};

}  // namespace fp::forms
