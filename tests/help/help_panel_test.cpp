// The help panel on the real Form1: the HELP menu played with the keyboard, the panel's
// read-only text, and the coupling of its focus with WIPE, the drive list and the PATTERN frame.

#include "help/help_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/event_bindings.h"
#include "app/form1_fixture.h"
#include "help/topic_texts.h"

namespace {

using fp::forms::Control;
using fp::forms::Event;
using fp::help::Topic;
using fp::help::topicText;
using fp::testing::Form1Fixture;
using Key = fp::terminal::Key;

// The HELP menu's entries, as the number of Down presses from the first one.
enum class Command { kAbout = 0, kInterface = 1, kPurging = 2, kOther = 3, kCloseHelp = 4 };

// Goes through the menu as a user would: Alt+H opens it, then one Down for each step from the
// first entry, so kPurging takes two and kAbout none, and Enter chooses. The values of Command
// must therefore follow the order of the menu.
void choose(Form1Fixture& f, Command command) {
  f.user().alt('H');
  f.user().press(Key::kDown, static_cast<int>(command));
  f.user().press(Key::kEnter);
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a topic is added. The return after it only serves values outside the enum.
Command commandOf(Topic topic) {
  switch (topic) {
    case Topic::kAbout:
      return Command::kAbout;
    case Topic::kInterface:
      return Command::kInterface;
    case Topic::kPurging:
      return Command::kPurging;
    case Topic::kOtherProducts:
      return Command::kOther;
  }
  return Command::kAbout;
}

const char* nameOf(Topic topic) {
  switch (topic) {
    case Topic::kAbout:
      return "ABOUT VESKARIN";
    case Topic::kInterface:
      return "USING THE INTERFACE";
    case Topic::kPurging:
      return "PURGING FILES";
    case Topic::kOtherProducts:
      return "OTHER PRODUCTS";
  }
  return "";
}

// The tests that loop over topics use this list, so a topic left out here is not tested by them.
constexpr Topic kTopics[] = {Topic::kAbout, Topic::kInterface, Topic::kPurging,
                             Topic::kOtherProducts};

// The panel's own state, for comparing before and after.
struct PanelView {
  bool visible;
  std::string text;
  // An offset into text, from 0 up to and including its length.
  std::size_t caret;
  // The topmost row in view, 0 when nothing is scrolled.
  int firstRow;
  friend bool operator==(const PanelView&, const PanelView&) = default;
};

// Takes a snapshot: the text is copied into the view, so later changes to the panel do not alter a
// view taken before them.
PanelView viewOf(const Form1Fixture& f) {
  const auto& p = f.ui().helptext;
  return {p.visible(), p.text(), p.caret(), p.firstRow()};
}

// WIPE, the drive list, the frame and the six pattern buttons, as the user can reach them.
std::vector<const Control*> lockedWhileFocused(const Form1Fixture& f) {
  const auto& ui = f.ui();
  return {&ui.wipebuttn, &ui.Drive1,  &ui.Frame1,  &ui.Option1, &ui.Option2,
          &ui.Option3,   &ui.Option4, &ui.Option5, &ui.Option6};
}

void expectAvailable(const Form1Fixture& f, bool available) {
  for (const Control* c : lockedWhileFocused(f))
    EXPECT_EQ(c->availableInForm(), available) << c->name();
}

// The texts helptext's change handler met, in order, nested calls included, and whether WIPE
// was available at each: the real table with that one row wrapped.
std::vector<std::string>& changesSeen() {
  // The wrapped handler captures nothing, so it reaches its records through statics. They outlive
  // a single test, which is why recordingBindings() empties them.
  static std::vector<std::string> seen;
  return seen;
}
std::vector<bool>& wipeAvailableAtChanges() {
  static std::vector<bool> seen;
  return seen;
}

// Copies the real table and replaces one handler, leaving the other rows as they are. Callers keep
// the result in a local declared before the fixture, so the rows outlive it.
std::vector<fp::app::EventBinding> recordingBindings() {
  std::vector<fp::app::EventBinding> rows(fp::app::form1Bindings().begin(),
                                          fp::app::form1Bindings().end());
  for (auto& row : rows)
    if (row.control == "helptext" && row.event == Event::kChange)
      row.handler = [](fp::app::Form1Context& c) {
        // Recorded before the real handler runs. That handler may assign the text and so raise a
        // nested change; recording afterwards would put the nested change ahead of the one that
        // caused it.
        changesSeen().push_back(c.ui.helptext.text());
        wipeAvailableAtChanges().push_back(c.ui.wipebuttn.availableInForm());
        fp::help::helptextChange(c.help);
      };
  changesSeen().clear();
  wipeAvailableAtChanges().clear();
  return rows;
}

TEST(HelpPanel, HiddenAndEmptyAtStartWithEverythingEnabled) {
  Form1Fixture f;
  f.start();
  EXPECT_EQ(viewOf(f), (PanelView{false, "", 0, 0}));
  EXPECT_TRUE(f.ui().selwipe.hasFocus());
  expectAvailable(f, true);
}

TEST(HelpPanel, ATopicShowsThePanelFocusedAtItsStartAndLocksTheCommands) {
  for (const Topic topic : kTopics) {
    SCOPED_TRACE(nameOf(topic));
    Form1Fixture f;
    f.start();
    choose(f, commandOf(topic));
    EXPECT_EQ(viewOf(f), (PanelView{true, topicText(topic), 0, 0}));
    EXPECT_TRUE(f.ui().helptext.hasFocus());
    expectAvailable(f, false);
    // The lock is limited to the controls checked above: the lists Dir1 and File1, the path box
    // and the exit button must stay within reach.
    EXPECT_TRUE(f.ui().Dir1.availableInForm());
    EXPECT_TRUE(f.ui().File1.availableInForm());
    EXPECT_TRUE(f.ui().selwipe.availableInForm());
    EXPECT_TRUE(f.ui().exitbuttn.availableInForm());
  }
}

TEST(HelpPanel, TheLockComesOnlyOnceTheTopicHandlerHasReturned) {
  const auto rows = recordingBindings();
  Form1Fixture f;
  f.start(fp::testing::Answer::kOk, rows);
  choose(f, Command::kInterface);
  // The change raised by the handler's own assignment ran inside it, before the got-focus.
  ASSERT_EQ(changesSeen(), std::vector<std::string>{topicText(Topic::kInterface)});
  // A single true means one change, met while WIPE was still available. Had the lock been set
  // before the text was assigned, this would be false.
  EXPECT_EQ(wipeAvailableAtChanges(), std::vector<bool>{true});
  expectAvailable(f, false);
}

TEST(HelpPanel, AnotherTopicStartsAtItsFirstLineAndTheFocusStays) {
  Form1Fixture f;
  f.start();
  choose(f, Command::kOther);
  f.user().press(Key::kPageDown);
  f.user().press(Key::kRight, 3);
  // Makes sure that caret and scroll position have both left 0; otherwise the zeros expected below
  // would prove nothing.
  ASSERT_GT(f.ui().helptext.caret(), 0u);
  ASSERT_GT(f.ui().helptext.firstRow(), 0);

  choose(f, Command::kPurging);
  EXPECT_EQ(viewOf(f), (PanelView{true, topicText(Topic::kPurging), 0, 0}));
  EXPECT_TRUE(f.ui().helptext.hasFocus());
  expectAvailable(f, false);
}

TEST(HelpPanel, TheSameTopicAgainLeavesThePanelAsItWasButPurgingRefills) {
  for (const bool closedBetween : {false, true}) {
    for (const Topic topic : kTopics) {
      SCOPED_TRACE(std::string(nameOf(topic)) + (closedBetween ? ", closed between" : ""));
      const auto rows = recordingBindings();
      Form1Fixture f;
      f.start(fp::testing::Answer::kOk, rows);
      choose(f, commandOf(topic));
      // Moves the caret off the start, so that a panel left alone and a panel refilled can be told
      // apart.
      f.user().press(Key::kDown, 2);
      f.user().press(Key::kRight, 2);
      if (closedBetween) choose(f, Command::kCloseHelp);
      // Taken after the optional close, so visible is false in that round. That is why expected
      // sets it to true before comparing.
      const PanelView before = viewOf(f);
      ASSERT_GT(before.caret, 0u);
      // Drops the change from the first fill, leaving only what the second choice raises.
      changesSeen().clear();

      choose(f, commandOf(topic));
      PanelView expected = before;
      expected.visible = true;
      if (topic == Topic::kPurging) {
        // Blanked, then refilled: from the first line again.
        expected.caret = 0;
        expected.firstRow = 0;
        EXPECT_EQ(changesSeen(), (std::vector<std::string>{"", topicText(topic)}));
      } else {
        // With no change raised, caret and first row keep the values they had in the snapshot.
        EXPECT_TRUE(changesSeen().empty());
      }
      EXPECT_EQ(viewOf(f), expected);
      EXPECT_TRUE(f.ui().helptext.hasFocus());
      expectAvailable(f, false);
    }
  }
}

TEST(HelpPanel, AboutIsTheSameWhateverTheBufferHeld) {
  // The list includes About itself, so choosing it twice in a row is covered too.
  for (const Topic before : kTopics) {
    SCOPED_TRACE(nameOf(before));
    Form1Fixture f;
    f.start();
    choose(f, commandOf(before));
    choose(f, Command::kAbout);
    EXPECT_EQ(f.ui().helptext.text(), topicText(Topic::kAbout));
  }
}

TEST(HelpPanel, EditsAreUndoneAtOnceWithTheCaretAtTheStart) {
  struct Case {
    const char* name;
    std::vector<fp::terminal::KeyEvent> keys;
  };
  const auto key = [](Key k) { return fp::terminal::KeyEvent{k, 0, false}; };
  // Most cases first move the caret into the text, so that finding it at 0 afterwards shows a
  // reset. Backspace also needs a character before the caret to remove, while "Delete at the
  // start" covers an edit made with the caret already at 0.
  const Case cases[] = {
      {"a character", {key(Key::kDown), {Key::kChar, 'x', false}}},
      {"Backspace", {key(Key::kDown), key(Key::kRight), key(Key::kBackspace)}},
      {"Delete", {key(Key::kDown), key(Key::kDelete)}},
      {"Delete at the start", {key(Key::kDelete)}},
      {"Enter", {key(Key::kDown), key(Key::kDown), key(Key::kEnter)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rows = recordingBindings();
    Form1Fixture f;
    f.start(fp::testing::Answer::kOk, rows);
    choose(f, Command::kPurging);
    // Choosing the topic raised changes of its own, which must not count towards the two expected
    // from the edit.
    changesSeen().clear();
    for (const auto& k : c.keys) f.user().key(k);

    EXPECT_EQ(viewOf(f), (PanelView{true, topicText(Topic::kPurging), 0, 0}));
    // The edit's change, then the nested one from the handler's own assignment, which finds
    // the panel already restored and stops there.
    ASSERT_EQ(changesSeen().size(), 2u);
    // Shows that the edit really reached the text before it was undone; a panel that merely
    // ignored the key would not raise this change.
    EXPECT_NE(changesSeen()[0], topicText(Topic::kPurging));
    EXPECT_EQ(changesSeen()[1], topicText(Topic::kPurging));
    EXPECT_TRUE(f.ui().helptext.hasFocus());
  }
}

TEST(HelpPanel, MovingAndScrollingChangeNoText) {
  const auto rows = recordingBindings();
  Form1Fixture f;
  f.start(fp::testing::Answer::kOk, rows);
  choose(f, Command::kInterface);
  changesSeen().clear();
  const auto& panel = f.ui().helptext;
  const std::string text = topicText(Topic::kInterface);

  f.user().press(Key::kPageDown);
  EXPECT_GT(panel.firstRow(), 0);
  // Enough presses to reach the last line, where End puts the caret behind the last character, at
  // text.size(). A much longer topic text would need more presses.
  f.user().press(Key::kDown, 40);
  f.user().press(Key::kEnd);
  EXPECT_EQ(panel.caret(), text.size());
  f.user().press(Key::kPageUp, 3);
  f.user().press(Key::kHome);
  // Left at offset 0 has nowhere to go and must leave the caret there.
  f.user().press(Key::kLeft);
  EXPECT_EQ(panel.caret(), 0u);
  EXPECT_EQ(panel.firstRow(), 0);

  const auto r = panel.screenRect();
  // The point lies two rows and two columns inside the panel's corner, so the wheel acts on the
  // panel. The last argument is true for scrolling down and false for scrolling back up.
  f.user().wheel(r.top + 2, r.left + 2, true);
  EXPECT_GT(panel.firstRow(), 0);
  f.user().wheel(r.top + 2, r.left + 2, false);
  EXPECT_EQ(panel.firstRow(), 0);

  EXPECT_EQ(panel.text(), text);
  EXPECT_TRUE(changesSeen().empty());
  expectAvailable(f, false);
}

TEST(HelpPanel, FocusLeavingUnlocksAndComingBackLocksAgain) {
  struct Case {
    Key key;
    const char* goesTo;
  };
  // The two directions leave the panel for different controls, and the lock must be lifted
  // whichever of them takes the focus.
  for (const Case c : {Case{Key::kTab, "selwipe"}, Case{Key::kBackTab, "exitbuttn"}}) {
    SCOPED_TRACE(c.goesTo);
    Form1Fixture f;
    f.start();
    choose(f, Command::kOther);
    f.user().press(c.key);
    EXPECT_TRUE(f.ui().helptext.visible());
    // Stops the test if nothing has the focus, since the next line dereferences the pointer.
    ASSERT_NE(f.toolkit().focused(), nullptr);
    EXPECT_EQ(f.toolkit().focused()->name(), c.goesTo);
    expectAvailable(f, true);

    // A click in the panel brings the focus back, and with it the lock.
    f.clickOn(f.ui().helptext, 3, 3);
    EXPECT_TRUE(f.ui().helptext.hasFocus());
    expectAvailable(f, false);
    EXPECT_EQ(f.ui().helptext.text(), topicText(Topic::kOtherProducts));
  }
}

TEST(HelpPanel, TheCaretOfTheCoveredPathBoxIsHidden) {
  Form1Fixture f;
  f.start();
  choose(f, Command::kAbout);
  f.user().press(Key::kTab);
  ASSERT_TRUE(f.ui().selwipe.hasFocus());
  // Having the focus is not enough to show a cursor: the path box has it here, but its caret would
  // be drawn on top of the panel.
  EXPECT_FALSE(f.user().screen().cursorVisible) << "selwipe lies under the panel";
  choose(f, Command::kCloseHelp);
  // Moves the focus away from the path box and back, so the cursor is checked after a fresh
  // arrival with the panel gone.
  f.user().press(Key::kBackTab);
  f.user().press(Key::kTab);
  ASSERT_TRUE(f.ui().selwipe.hasFocus());
  EXPECT_TRUE(f.user().screen().cursorVisible) << "in view again";
}

TEST(HelpPanel, CloseHelpHidesThePanelOnly) {
  Form1Fixture f;
  f.start();
  // While hidden: nothing changes.
  choose(f, Command::kCloseHelp);
  EXPECT_EQ(viewOf(f), (PanelView{false, "", 0, 0}));
  EXPECT_TRUE(f.ui().selwipe.hasFocus());
  expectAvailable(f, true);

  // While focused: hidden, the focus moved on, the commands unlocked, the topic kept.
  choose(f, Command::kAbout);
  // Moves the caret off 0, so that the comparison below shows that closing keeps the position as
  // well as the text.
  f.user().press(Key::kDown);
  PanelView shown = viewOf(f);
  choose(f, Command::kCloseHelp);
  // The only field that closing may change; text, caret and first row are compared as they were.
  shown.visible = false;
  EXPECT_EQ(viewOf(f), shown);
  EXPECT_TRUE(f.ui().selwipe.hasFocus());
  expectAvailable(f, true);

  // Hidden, Tab never reaches it; only a topic brings it back.
  for (int i = 0; i < 8; ++i) {
    f.user().press(Key::kTab);
    EXPECT_FALSE(f.ui().helptext.hasFocus());
  }

  // Shown without the focus: hidden, the focus stays where it is.
  choose(f, Command::kAbout);
  // Leaves the panel visible but without the focus. Closing it now must not move the focus to
  // selwipe, as it did above when the panel itself had it.
  f.user().press(Key::kBackTab);
  ASSERT_TRUE(f.ui().exitbuttn.hasFocus());
  choose(f, Command::kCloseHelp);
  EXPECT_FALSE(f.ui().helptext.visible());
  EXPECT_TRUE(f.ui().exitbuttn.hasFocus());
  expectAvailable(f, true);
}

}  // namespace
