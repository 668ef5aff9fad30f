/*
 * Drives a form's menu bar through ToolkitHarness with played keys, clicks and drags, then checks
 * the painted cells, the bar's state and the trace of click handlers that ran. One form with a
 * text box and a single menu serves every test. The menu moves between closed, bar in use and
 * open; the tests pin down which inputs change that state, which choose an entry, and which must
 * pass without effect.
 */
#include "platform/forms/menu.h"

#include <gtest/gtest.h>

#include "platform/forms/text_box.h"
#include "platform/forms/toolkit_harness.h"

namespace {

using namespace fp::forms;
using fp::testing::ToolkitHarness;
using Key = fp::terminal::Key;

// The entries name the title as their container and stand in this order in the pull-down, one row
// each from row 6. The disabled entry and the separator lie between the two that can be chosen, so
// moving from ONE to THREE has to step over both.
constexpr ControlDescription kControls[] = {
    {.name = "box",
     .kind = ControlKind::kTextBox,
     .container = "M",
     .top = 1,
     .left = 1,
     .height = 3,
     .width = 20,
     .tabIndex = 0,
     .borderStyle = 1},
    {.name = "title",
     .kind = ControlKind::kMenuTitle,
     .container = "M",
     .caption = "&FILE (ALT-F)"},
    {.name = "one", .kind = ControlKind::kMenuItem, .container = "title", .caption = "ONE"},
    {.name = "two",
     .kind = ControlKind::kMenuItem,
     .container = "title",
     .caption = "TWO",
     .enabled = false},
    {.name = "sep",
     .kind = ControlKind::kMenuItem,
     .container = "title",
     .caption = "-",
     .separator = true},
    {.name = "three", .kind = ControlKind::kMenuItem, .container = "title", .caption = "THREE"},
};
// At row 4, column 16; the menu bar is its top row.
constexpr FormDescription kForm{.name = "M",
                                .top = 4,
                                .left = 16,
                                .height = 10,
                                .width = 30,
                                .borderStyle = 0,
                                .backColour = 3,
                                .controls = kControls};

struct MenuTest : ::testing::Test {
  void SetUp() override {
    // Every menu control gets a tracer, even the title, the disabled entry and the separator, so
    // an empty trace shows that none of them ran.
    form = &h.show(kForm, [&](Form& f) {
      for (const char* name : {"title", "one", "two", "sep", "three"})
        f.find(name)->on(Event::kClick, h.tracer(name));
    });
    h.toolkit.setAppearance(Setting::kMenuBackColour, 1);
    h.toolkit.setAppearance(Setting::kMenuTextColour, 11);
  }
  MenuBar& menu() { return form->menuBar(); }
  const fp::screen::Cell& cell(int row, int col) { return h.user.screen().at(row, col); }
  ToolkitHarness h;
  Form* form = nullptr;
};

TEST_F(MenuTest, BarColoursAndTheAccessKeyWhiteOnlyWhileInUse) {
  // With nothing queued this only lets the toolkit paint, so the cells can be read.
  h.user.play();
  EXPECT_EQ(h.user.row(4, 16, 15), "  FILE (ALT-F) ");
  // The bar spans the whole form: left 16 plus width 30 ends before column 46.
  for (int col = 16; col < 46; ++col) EXPECT_EQ(cell(4, col).bg, 1) << col;
  EXPECT_EQ(cell(4, 18).fg, 11);
  // Form top 4, one row for the bar, and the control's own top of 1 give row 6.
  EXPECT_EQ(form->find("box")->screenRect().top, 6) << "controls start below the bar";

  h.user.alt('F');
  EXPECT_EQ(menu().state(), MenuBar::State::kOpen);
  EXPECT_EQ(cell(4, 18).fg, 15);
  // The pull-down below its title: the first item highlighted, the disabled one dark grey.
  EXPECT_EQ(h.user.row(6, 19, 3), "ONE");
  EXPECT_EQ(cell(6, 19).bg, h.toolkit.look().menuSelectedBack());
  EXPECT_EQ(cell(6, 19).fg, h.toolkit.look().menuSelectedText());
  EXPECT_EQ(h.user.row(7, 19, 3), "TWO");
  EXPECT_EQ(cell(7, 19).fg, 8);
  EXPECT_EQ(cell(7, 19).bg, 1);
  EXPECT_EQ(cell(8, 18).ch, 0xC4) << "the separator line";
  EXPECT_EQ(h.user.row(9, 19, 5), "THREE");
  EXPECT_EQ(cell(9, 19).fg, 11);
  EXPECT_FALSE(h.user.screen().cursorVisible);
}

TEST_F(MenuTest, ArrowsSkipDisabledItemsAndTheSeparatorEnterChooses) {
  h.user.alt('F');
  // From ONE, Down passes TWO and the separator and lands on THREE; the next Down wraps to ONE,
  // and Up wraps back to THREE, which Enter then runs.
  h.user.press(Key::kDown);
  EXPECT_EQ(menu().selectedItem()->name(), "three");
  h.user.press(Key::kDown);
  EXPECT_EQ(menu().selectedItem()->name(), "one") << "round the end";
  h.user.press(Key::kUp);
  h.user.press(Key::kEnter);
  EXPECT_EQ(h.trace, std::vector<std::string>{"three"});
  EXPECT_FALSE(menu().inUse());
}

TEST_F(MenuTest, EscTitleAloneAndSeparatorRunNothing) {
  h.user.alt('F');
  h.user.type("X");  // keys stay in the menu
  h.user.press(Key::kEscape);
  EXPECT_FALSE(menu().inUse());
  EXPECT_TRUE(form->get<TextBox>("box").text().empty());

  h.user.click(4, 18);  // the title opens its menu
  EXPECT_EQ(menu().state(), MenuBar::State::kOpen);
  h.user.click(8, 20);  // the separator
  EXPECT_EQ(menu().state(), MenuBar::State::kOpen);
  // Nothing is checked right after this click, but the next one depends on it: had the menu closed
  // here, the title would open it again and the check would fail.
  h.user.click(7, 20);  // the disabled item
  h.user.click(4, 18);  // the title again closes it
  EXPECT_FALSE(menu().inUse());

  h.user.press(Key::kF10);
  EXPECT_EQ(menu().state(), MenuBar::State::kBar);
  h.user.press(Key::kEscape);
  EXPECT_FALSE(menu().inUse());
  EXPECT_TRUE(h.trace.empty());
}

TEST_F(MenuTest, F10ThenEnterOpensAClickChoosesAClickElsewhereLeaves) {
  h.user.press(Key::kF10);
  h.user.press(Key::kEnter);
  EXPECT_EQ(menu().state(), MenuBar::State::kOpen);
  h.user.click(6, 20);
  EXPECT_EQ(h.trace, std::vector<std::string>{"one"});
  h.user.alt('F');
  // Row 20, column 60 lies outside the form, which covers rows 4 to 13 and columns 16 to 45.
  h.user.click(20, 60);
  EXPECT_FALSE(menu().inUse());
  EXPECT_EQ(h.trace.size(), 1u);
}

TEST_F(MenuTest, AnEntryIsChosenByTheReleaseOverIt) {
  // Title at (4, 18); ONE at row 6, the disabled TWO at 7, the separator at 8, THREE at 9.
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> drag;  // press, moves with the button held, release
    std::vector<std::string> chosen;
    MenuBar::State after;
  };
  const Case cases[] = {
      {"press on the title, drag down to THREE, release",
       {{4, 18}, {6, 20}, {7, 20}, {9, 20}},
       {"three"},
       MenuBar::State::kClosed},
      {"press and release on the title: the menu stays open",
       {{4, 18}, {4, 18}},
       {},
       MenuBar::State::kOpen},
      {"dragged through the entries and off the menu",
       {{4, 18}, {6, 20}, {9, 20}, {15, 60}},
       {},
       MenuBar::State::kOpen},
      {"released on the disabled entry", {{4, 18}, {7, 20}}, {}, MenuBar::State::kOpen},
      {"released on the separator", {{4, 18}, {8, 20}}, {}, MenuBar::State::kOpen},
  };
  for (const Case& c : cases) {
    h.trace.clear();
    h.user.drag(c.drag);
    EXPECT_EQ(h.trace, c.chosen) << c.name;
    EXPECT_EQ(menu().state(), c.after) << c.name;
    // Some cases leave the menu open, and a click on the title of an open menu closes it, so each
    // case must begin from a closed one.
    menu().close();
  }
  // While dragging, the highlight follows the pointer.
  h.trace.clear();
  h.user.alt('F');
  EXPECT_EQ(menu().selectedItem()->name(), "one");
  // Pressed on ONE, moved over THREE, released off the menu: the highlight stays on the last entry
  // passed and nothing is chosen.
  h.user.drag({{6, 20}, {9, 20}, {15, 60}});
  EXPECT_EQ(menu().selectedItem()->name(), "three");
  EXPECT_TRUE(h.trace.empty());
}

}  // namespace

// While the menu is in use it holds the keys: a paste, or keys that came faster than anyone
// types, reach neither the text box behind it nor the menu; and such keys never open it.
TEST_F(MenuTest, APasteOrAFloodNeitherReachesTheTextBoxBehindTheMenuNorWorksIt) {
  // The fourth field marks the key as part of a flood; otherwise it equals a typed one.
  const auto flood = [](Key k, std::uint8_t ch = 0, bool alt = false) {
    return fp::terminal::KeyEvent{k, ch, alt, true};
  };
  auto& box = form->get<TextBox>("box");
  for (const MenuBar::State state : {MenuBar::State::kBar, MenuBar::State::kOpen}) {
    SCOPED_TRACE(static_cast<int>(state));
    if (state == MenuBar::State::kBar)
      h.user.press(Key::kF10);
    else
      h.user.alt('F');
    ASSERT_EQ(menu().state(), state);
    h.user.burst({fp::terminal::PasteEvent{"ONE\r"}, flood(Key::kChar, 'x'), flood(Key::kDown),
                  flood(Key::kEnter), flood(Key::kEscape)});
    EXPECT_TRUE(box.text().empty());
    EXPECT_EQ(menu().state(), state);
    // A typed Esc still works and closes the menu, so the next round starts closed.
    h.user.press(Key::kEscape);
  }
  h.user.burst({flood(Key::kF10), flood(Key::kChar, 'F', true), flood(Key::kEnter)});
  EXPECT_FALSE(menu().inUse());
  EXPECT_TRUE(h.trace.empty());
}
