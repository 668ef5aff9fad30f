#pragma once
// The drive list: a drop-down list, one row while closed, of every drive the system has, each
// as its drive value ("C:", "D: [DATA]"), in ascending order; at start on the current drive.
//
// Enter, Space, Up, Down or Alt+Down open it, as does a click; in the open list the arrows,
// Home, End, PgUp and PgDn move, Enter, Space or a click pick a drive, and Esc or Tab close it;
// Alt with a letter closes it and goes on to press that access key.
// The open list shows the drives as the system has them when it opens. Picking a drive is an
// assignment of its drive value (setDrive). The drives are first read once the form has loaded.

#include <string>

#include "platform/forms/control.h"
#include "platform/forms/item_list.h"

namespace fp::forms {

class ListSource;

class DriveList : public Control {
 public:
  DriveList(Form& form, const ControlDescription& description, Control* container);

  // The drive value of the selected drive.
  std::string drive() const { return drives_.item(drives_.index()); }
  // Takes the value's first character, upper-cased, as the drive letter: an empty value raises
  // 380, a letter the system does not have 68, the selected drive's letter changes nothing; any
  // other letter enumerates the drives again, selects that drive and raises the change event
  // before returning.
  void setDrive(std::string_view value);

  int listIndex() const { return drives_.index(); }
  int listCount() const { return drives_.count(); }
  std::string item(int index) const { return drives_.item(index); }
  bool isOpen() const { return open_; }

  void draw(screen::ScreenBuffer& buf, const Appearance& look) const override;
  void drawOverlay(screen::ScreenBuffer& buf, const Appearance& look) const override;
  bool overlayOpen() const override { return open_; }
  bool overlayContains(CellPosition cell) const override;
  void closeOverlay() override { open_ = false; }
  bool handleKey(const terminal::KeyEvent& key) override;
  void handlePress(CellPosition cell, bool doubleClick) override;
  void handleWheel(int rows) override;
  void formLoaded() override;

 private:
  void openList();
  void pick(int index);
  screen::Rect dropRect() const;
  int dropRows() const;

  ListSource& source_;
  ItemList drives_;  // the drives, the selected one current
  ItemList choice_;  // the open list, the highlighted one current
  bool open_ = false;
};

}  // namespace fp::forms
