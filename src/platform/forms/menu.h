#pragma once
// Menus: menu titles on the form's top row, their pull-down menus of items and separators, and
// the menu bar that the user works with Alt+letter, F10, the arrows, Enter, Esc and the mouse.
//
// While the menu is in use its access-key letters show in the access-key colour; disabled items
// show dark grey; the highlighted entry takes the selected colours. Choosing an item closes the
// menu and raises the item's click event; choosing a separator, or the title alone, runs nothing.

#include <vector>

#include "platform/forms/caption.h"
#include "platform/forms/control.h"

namespace fp::forms {

class MenuItem;

class MenuTitle : public Control {
 public:
  MenuTitle(Form& form, const ControlDescription& description, Control* container);
  const Caption& caption() const { return caption_; }
  std::vector<MenuItem*> items() const;

  bool takesFocus() const override { return false; }
  void draw(screen::ScreenBuffer&, const Appearance&) const override {}
  std::uint8_t accessKey() const override { return caption_.key; }

 private:
  Caption caption_;
};

class MenuItem : public Control {
 public:
  MenuItem(Form& form, const ControlDescription& description, Control* container);
  const Caption& caption() const { return caption_; }
  bool separator() const { return separator_; }
  bool checked() const { return checked_; }

  bool takesFocus() const override { return false; }
  void draw(screen::ScreenBuffer&, const Appearance&) const override {}

 private:
  Caption caption_;
  bool separator_;
  bool checked_;
};

class MenuBar {
 public:
  explicit MenuBar(Form& form) : form_(form) {}

  // Not in use, the bar in use with a title highlighted (F10), or a pull-down menu open.
  enum class State { kClosed, kBar, kOpen };
  State state() const { return state_; }
  bool inUse() const { return state_ != State::kClosed; }

  void activateBar();           // F10
  void open(MenuTitle& title);  // Alt with the title's letter, or a click on it
  void close() { state_ = State::kClosed; }

  // While the menu is in use, every key and mouse report goes here. A press on a title opens
  // (or closes) its menu; a press or a drag on an entry highlights it, and the entry under the
  // release is chosen; a release anywhere else chooses nothing.
  void handleKey(const terminal::KeyEvent& key);
  void handlePress(CellPosition cell);
  void handleDrag(CellPosition cell);
  void handleRelease(CellPosition cell);
  // Whether a cell lies on a title of the bar; the title there.
  MenuTitle* titleAt(CellPosition cell) const;

  void draw(screen::ScreenBuffer& buf, const Appearance& look) const;
  std::vector<MenuTitle*> titles() const;

  // The highlighted item of the open menu, for tests and drawing; null when none.
  MenuItem* selectedItem() const;

 private:
  int titleColumn(int index) const;
  screen::Rect pullDownRect() const;
  bool inPullDown(CellPosition cell) const;
  // The selectable entry of the open menu at a cell, -1 for none.
  int itemAt(CellPosition cell) const;
  void moveSelection(int step);
  void choose();
  static bool selectable(const MenuItem& item);

  Form& form_;
  State state_ = State::kClosed;
  int title_ = 0;
  int item_ = -1;
};

}  // namespace fp::forms
