#include "platform/forms/toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "conditions/failure_handler.h"
#include "platform/forms/command_button.h"
#include "platform/forms/frame.h"
#include "platform/forms/label.h"
#include "platform/forms/menu.h"
#include "platform/forms/option_button.h"
#include "platform/forms/text_box.h"
#include "platform/forms/toolkit_harness.h"

namespace {

using namespace fp::forms;
using fp::testing::Answer;
using fp::testing::ToolkitHarness;
using Key = fp::terminal::Key;

// The form of these tests. Tab order: t1, b1, (hidden1), (l1), (f1), o1, b2; o2 is no tab stop.
constexpr ControlDescription kControls[] = {
    {.name = "t1",
     .kind = ControlKind::kTextBox,
     .container = "Test",
     .top = 0,
     .left = 0,
     .height = 3,
     .width = 20,
     .tabIndex = 0,
     .borderStyle = 1},
    {.name = "b1",
     .kind = ControlKind::kCommandButton,
     .container = "Test",
     .top = 3,
     .left = 0,
     .height = 3,
     .width = 10,
     .tabIndex = 1,
     .caption = "&Go"},
    {.name = "hidden1",
     .kind = ControlKind::kTextBox,
     .container = "Test",
     .top = 6,
     .left = 0,
     .height = 1,
     .width = 10,
     .tabIndex = 2,
     .visible = false},
    {.name = "l1",
     .kind = ControlKind::kLabel,
     .container = "Test",
     .top = 7,
     .left = 0,
     .height = 1,
     .width = 10,
     .tabIndex = 3,
     .caption = "LABEL"},
    {.name = "f1",
     .kind = ControlKind::kFrame,
     .container = "Test",
     .top = 8,
     .left = 0,
     .height = 4,
     .width = 12,
     .tabIndex = 4,
     .caption = "F"},
    {.name = "o1",
     .kind = ControlKind::kOptionButton,
     .container = "f1",
     .top = 0,
     .left = 0,
     .height = 1,
     .width = 9,
     .tabIndex = 5,
     .caption = " A",
     .value = true},
    {.name = "o2",
     .kind = ControlKind::kOptionButton,
     .container = "f1",
     .top = 1,
     .left = 0,
     .height = 1,
     .width = 9,
     .tabIndex = 6,
     .caption = " B",
     .tabStop = false},
    {.name = "b2",
     .kind = ControlKind::kCommandButton,
     .container = "Test",
     .top = 12,
     .left = 0,
     .height = 3,
     .width = 10,
     .tabIndex = 7,
     .caption = "&Quit"},
};
// The form has no border, so a control's place on the screen is its own place plus (2, 5): t1
// starts at row 2, column 5, and b2 at row 14, column 5.
constexpr FormDescription kForm{.name = "Test",
                                .top = 2,
                                .left = 5,
                                .height = 16,
                                .width = 30,
                                .borderStyle = 0,
                                .backColour = 3,
                                .controls = kControls};

// Runs the steps under a failure handler and returns the number of the condition they raised.
// Steps that raise nothing give 0, so 0 in a test means success.
fp::ConditionNumber conditionOf(const std::function<void()>& steps) {
  fp::FailureHandler onFailure;
  return onFailure.run(steps).value_or(0);
}

TEST(FormLoading, ContainersFirstNoEventsLoadWhileHiddenOnce) {
  // The options come before their frame: they are created on a later pass.
  static constexpr ControlDescription rows[] = {
      {.name = "opt",
       .kind = ControlKind::kOptionButton,
       .container = "fr",
       .caption = "X",
       .value = true},
      {.name = "txt", .kind = ControlKind::kTextBox, .container = "F", .caption = "START"},
      {.name = "fr", .kind = ControlKind::kFrame, .container = "F", .height = 3, .width = 5},
  };
  static constexpr FormDescription form{.name = "F", .borderStyle = 0, .controls = rows};
  ToolkitHarness h;
  bool hiddenAtLoad = false;
  int loads = 0;
  const Binder bind = [&](Form& f) {
    f.on(Event::kLoad, [&] {
      ++loads;
      hiddenAtLoad = !f.visible();
    });
    f.get<OptionButton>("opt").on(Event::kClick, h.tracer("click"));
    f.get<TextBox>("txt").on(Event::kChange, h.tracer("change"));
  };
  // Loads directly, without the harness's show, so the form stays hidden. The option's preset
  // value and the text box's START would show up in the trace if creating them raised click or
  // change.
  Form& loaded = h.toolkit.load(form, bind);
  EXPECT_EQ(h.toolkit.loadedFormCount(), 1);
  EXPECT_TRUE(hiddenAtLoad);
  // Loading the same description again gives back the form already loaded, without a second load
  // event.
  EXPECT_EQ(&h.toolkit.load(form, bind), &loaded);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(h.toolkit.loadedFormCount(), 1);
  ASSERT_EQ(loaded.controls().size(), 3u);
  // The first pass creates txt and fr, whose container is the form itself; opt has to wait until
  // fr exists and so comes last, although it is listed first.
  EXPECT_EQ(loaded.controls()[0]->name(), "txt");
  EXPECT_EQ(loaded.controls()[1]->name(), "fr");
  EXPECT_EQ(loaded.controls()[2]->name(), "opt");
  EXPECT_EQ(loaded.get<OptionButton>("opt").container()->name(), "fr");
  EXPECT_FALSE(loaded.controlBox() || loaded.minButton() || loaded.maxButton());
  EXPECT_TRUE(h.trace.empty());
  // The control exists but is an option button: asking for it as another type throws instead of
  // returning it.
  EXPECT_THROW(loaded.get<TextBox>("opt"), std::logic_error);
}

// The binder disables t1, tab index 0, before the form is first shown, so the focus goes to b1 at
// index 1. Its focus event has already run when the harness's show returns.
TEST(FormLoading, FirstShowFocusesTheLowestTabStopThatCanTakeIt) {
  ToolkitHarness h;
  Form& form = h.show(kForm, [&](Form& f) {
    f.get<TextBox>("t1").setEnabled(false);
    f.get<CommandButton>("b1").on(Event::kGotFocus, h.tracer("b1 got"));
  });
  EXPECT_TRUE(form.visible());
  EXPECT_EQ(h.toolkit.focused(), &form.get<CommandButton>("b1"));
  EXPECT_EQ(h.trace, std::vector<std::string>{"b1 got"});
}

// The test form shown, the focus events of its focusable controls traced.
struct FocusSetup {
  FocusSetup() {
    form = &h.show(kForm, [&](Form& f) {
      for (const char* name : {"t1", "b1", "o1", "o2", "b2"}) {
        f.find(name)->on(Event::kGotFocus, h.tracer(std::string(name) + " got"));
        f.find(name)->on(Event::kLostFocus, h.tracer(std::string(name) + " lost"));
      }
    });
    // Drops the event of t1 taking the focus on the first show, so each test starts with t1
    // focused and an empty trace.
    h.trace.clear();
  }
  // The result of the search is used unchecked: the name must be that of a control on the form.
  Control& c(const char* name) { return *form->find(name); }
  std::string focusName() const {
    return h.toolkit.focused() ? h.toolkit.focused()->name() : "none";
  }
  ToolkitHarness h;
  Form* form = nullptr;
};

// The setup is a plain struct apart from the gtest fixture, which lets a table-driven test build a
// fresh form for each case.
struct FocusTest : ::testing::Test, FocusSetup {};

// Alt+G queues the events of the move from t1 to b1, and the click handler then queues those of
// two more moves. None of them runs until the handler has ended, and o1 still gets both its events
// although it held the focus only in passing.
TEST_F(FocusTest, FocusEventsRunAfterTheHandlerThatMovedTheFocusInOrder) {
  c("b1").on(Event::kClick, [&] {
    h.trace.push_back("click");
    c("o1").setFocus();
    c("b2").setFocus();
    h.trace.push_back("click end");
  });
  h.user.alt('G');  // moves the focus to b1, then presses it
  EXPECT_EQ(h.trace, (std::vector<std::string>{"click", "click end", "t1 lost", "b1 got", "b1 lost",
                                               "o1 got", "o1 lost", "b2 got"}));
  EXPECT_EQ(focusName(), "b2");
}

// Covers each reason for refusal: a hidden control, a label, a frame, a disabled control, and an
// enabled one inside a disabled frame.
TEST_F(FocusTest, FocusingWhatCannotTakeItRaises5AndTheFocusedOneDoesNothing) {
  EXPECT_EQ(conditionOf([&] { c("hidden1").setFocus(); }), 5);
  EXPECT_EQ(conditionOf([&] { c("l1").setFocus(); }), 5);
  EXPECT_EQ(conditionOf([&] { c("f1").setFocus(); }), 5);
  c("b2").setEnabled(false);
  EXPECT_EQ(conditionOf([&] { c("b2").setFocus(); }), 5);
  c("f1").setEnabled(false);
  EXPECT_EQ(conditionOf([&] { c("o2").setFocus(); }), 5);
  EXPECT_EQ(conditionOf([&] { c("t1").setFocus(); }), 0);
  // Would run focus events if the refused calls, or the call on the control already focused, had
  // queued them.
  h.user.play();
  EXPECT_TRUE(h.trace.empty());
  EXPECT_EQ(focusName(), "t1");
}

// The focus goes to the next tab stop that can take it, by tab index. From b1 at 1 the search
// passes the hidden box at 2, the label at 3 and the frame at 4, and stops at o1 at 5; from b2 at
// 7 it starts again at 0.
TEST_F(FocusTest, HidingOrDisablingTheFocusedControlMovesTheFocusOn) {
  const struct {
    const char* name;
    const char* focusFirst;
    std::function<void(FocusSetup&)> change;
    const char* then;
  } cases[] = {
      {"hide b1", "b1", [](FocusSetup& t) { t.c("b1").setVisible(false); }, "o1"},
      {"disable b1", "b1", [](FocusSetup& t) { t.c("b1").setEnabled(false); }, "o1"},
      {"disable the frame of o1", "o1", [](FocusSetup& t) { t.c("f1").setEnabled(false); }, "b2"},
      {"hide the frame of o2 (no tab stop)", "o2",
       [](FocusSetup& t) { t.c("f1").setVisible(false); }, "b2"},
      {"wraps round", "b2", [](FocusSetup& t) { t.c("b2").setVisible(false); }, "t1"},
  };
  for (const auto& tc : cases) {
    // The changes last as long as the form, so each case needs its own.
    FocusSetup t;
    t.c(tc.focusFirst).setFocus();
    t.h.user.play();
    // The events of moving to the starting control have run by now and are not part of the case.
    t.h.trace.clear();
    tc.change(t);
    // The focus itself moves during the change, before the loop runs; only the events wait.
    EXPECT_EQ(t.focusName(), tc.then) << tc.name;
    t.h.user.play();  // the queued events run once the input is handled
    EXPECT_EQ(t.h.trace, (std::vector<std::string>{std::string(tc.focusFirst) + " lost",
                                                   std::string(tc.then) + " got"}))
        << tc.name;
  }
}

// Four presses make one full round. The hidden box, the label, the frame and o2, which is no tab
// stop, are passed over in both directions.
TEST_F(FocusTest, TabVisitsTabStopsThatCanTakeTheFocusAndWraps) {
  std::vector<std::string> visited;
  for (int i = 0; i < 4; ++i) {
    h.user.press(Key::kTab);
    visited.push_back(focusName());
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"b1", "o1", "b2", "t1"}));
  visited.clear();
  for (int i = 0; i < 4; ++i) {
    h.user.press(Key::kBackTab);
    visited.push_back(focusName());
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"b2", "o1", "b1", "t1"}));
  // From a control that is no tab stop, Tab goes to the next stop by tab index.
  c("o2").setFocus();
  h.user.press(Key::kTab);
  EXPECT_EQ(focusName(), "b2");
}

TEST_F(FocusTest, ClickFocusesAndPresses) {
  c("b2").on(Event::kClick, h.tracer("b2 click"));
  const auto r = c("b2").screenRect();
  h.user.click(r.top + 1, r.left + 1);
  // The press gives the focus (its events run when the press has been handled); the release
  // over the button presses it.
  EXPECT_EQ(h.trace, (std::vector<std::string>{"t1 lost", "b2 got", "b2 click"}));
  h.trace.clear();
  // b2 holds the focus from the click, so disabling it sends the focus on to t1. The loop is
  // played and the trace cleared to get those events out of the way; what follows must add neither
  // a click nor a focus event.
  c("b2").setEnabled(false);
  h.user.play();
  h.trace.clear();
  h.user.click(r.top + 1, r.left + 1);
  h.user.alt('Q');
  EXPECT_TRUE(h.trace.empty()) << "a disabled button is not pressed";
}

TEST_F(FocusTest, AButtonActsOnlyOnAReleaseOverIt) {
  using Kind = fp::terminal::MouseEvent::Kind;
  c("b2").on(Event::kClick, h.tracer("b2 click"));
  const auto b2 = c("b2").screenRect();
  const auto b1 = c("b1").screenRect();
  // The button is 3 rows by 10 columns. The second point is in its last row, still within the
  // rectangle; the third, 20 columns from its left edge, is past its width.
  const std::pair<int, int> on{b2.top + 1, b2.left + 1};
  const std::pair<int, int> alsoOn{b2.top + 2, b2.left + 8};
  const std::pair<int, int> off{b2.top + 1, b2.left + 20};
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> drag;  // press, moves with the button held, release
    bool clicked;
  };
  const Case cases[] = {
      {"released where pressed", {on, on}, true},
      {"moved within the button", {on, off, alsoOn}, true},
      {"dragged off it", {on, off}, false},
      {"pressed elsewhere, released over it", {off, on}, false},
      {"pressed on another button, released over it", {{b1.top + 1, b1.left + 1}, on}, false},
  };
  for (const Case& k : cases) {
    h.trace.clear();
    h.user.drag(k.drag);
    // Only the clicks are counted, because a press can also move the focus and add focus events to
    // the trace.
    EXPECT_EQ(std::count(h.trace.begin(), h.trace.end(), "b2 click"), k.clicked ? 1 : 0) << k.name;
  }
  // A release alone (its press went to a box that has closed since) presses nothing.
  h.trace.clear();
  // Pushed straight to the back end, since the user's click and drag calls put a press first.
  h.backend.push(fp::terminal::MouseEvent{Kind::kRelease, 0, on.first, on.second, {}});
  h.user.play();
  EXPECT_TRUE(h.trace.empty());
}

// The form starts with o1 selected. An assignment raises click only when it changes the selection,
// while a click by the user raises it even on the option already selected.
TEST(OptionButtons, ExcludeEachOtherAndClickOnEveryChoice) {
  ToolkitHarness h;
  Form& form = h.show(kForm);
  auto& o1 = form.get<OptionButton>("o1");
  auto& o2 = form.get<OptionButton>("o2");
  o1.on(Event::kClick, h.tracer("o1"));
  o2.on(Event::kClick, h.tracer("o2"));
  o2.setValue(true);
  EXPECT_TRUE(o2.value());
  EXPECT_FALSE(o1.value());
  o2.setValue(true);  // already selected: no event
  const auto r = o1.screenRect();
  h.user.click(r.top, r.left);
  h.user.click(r.top, r.left);  // the user's choice of the selected one clicks again
  h.user.press(Key::kDown);     // the arrows move through the group, selecting
  // In order: the first assignment to o2, the two mouse clicks on o1, and the Down key, which
  // selects o2 and moves the focus there.
  EXPECT_EQ(h.trace, (std::vector<std::string>{"o2", "o1", "o1", "o2"}));
  EXPECT_TRUE(o2.value() && o2.hasFocus());
}

// The handler assigns to its own box. Setting NEW raises change, the handler sets KEPT, which
// raises change again inside the first, and the third assignment finds the same text and raises
// nothing, which ends the recursion. "after" comes last because all of this happens before the
// outer assignment returns.
TEST(TextBoxAssignment, ChangeRunsInsideTheAssignmentAlsoWhenNested) {
  ToolkitHarness h;
  Form& form = h.show(kForm);
  auto& t1 = form.get<TextBox>("t1");
  const std::string kept = "KEPT";
  t1.on(Event::kChange, [&] {
    h.trace.push_back("change " + t1.text());
    t1.setText(kept);  // puts the text back, as a read-only panel does
  });
  t1.setText("NEW");
  h.trace.push_back("after");
  EXPECT_EQ(h.trace, (std::vector<std::string>{"change NEW", "change KEPT", "after"}));
  EXPECT_EQ(t1.caret(), 0u);
  h.trace.clear();
  t1.setText("KEPT");
  EXPECT_TRUE(h.trace.empty());
  // The assignments left the caret at 0, so the X goes in front of the text, and the repair puts
  // the caret back at 0.
  h.user.type("X");  // typing alters the text: change, repaired at once
  EXPECT_EQ(h.trace, (std::vector<std::string>{"change XKEPT", "change KEPT"}));
  EXPECT_EQ(t1.caret(), 0u);
}

// A value out of range raises 380, an unknown setting 422, for reading as well as writing. Colours
// 16 and -1 and fill character 256 are refused, while 255 is the highest fill character used here.
TEST(Appearance, RangeUnknownSettingAndRedraw) {
  ToolkitHarness h;
  EXPECT_EQ(conditionOf([&] { h.toolkit.setAppearance(Setting::kDesktopBackColour, 16); }), 380);
  EXPECT_EQ(conditionOf([&] { h.toolkit.setAppearance(Setting::kMenuTextColour, -1); }), 380);
  EXPECT_EQ(conditionOf([&] { h.toolkit.setAppearance(Setting::kDesktopFillCharacter, 256); }),
            380);
  EXPECT_EQ(conditionOf([&] { h.toolkit.setAppearance(static_cast<Setting>(99), 1); }), 422);
  EXPECT_EQ(conditionOf([&] { (void)h.toolkit.appearance(static_cast<Setting>(0)); }), 422);
  // Brings the count to 1, the base for the counts below, and shows that the refused calls left no
  // redraw waiting.
  h.toolkit.present();
  EXPECT_EQ(h.backend.presentCount(), 1);
  EXPECT_FALSE(h.toolkit.redrawPending()) << "a refused setting changes nothing";

  // A change redraws the whole screen; it reaches the terminal when the program next waits.
  h.toolkit.setAppearance(Setting::kDesktopFillCharacter, 255);
  EXPECT_TRUE(h.toolkit.redrawPending());
  // Setting a value only marks the screen for redrawing; the count stays at 1 until the loop is
  // played.
  EXPECT_EQ(h.backend.presentCount(), 1);
  h.user.play();
  EXPECT_EQ(h.backend.presentCount(), 2);
  EXPECT_EQ(h.backend.screen().at(0, 0).ch, 255);
  h.toolkit.setAppearance(Setting::kDesktopFillCharacter, 255);
  EXPECT_FALSE(h.toolkit.redrawPending()) << "the same value changes nothing";
  h.toolkit.setAppearance(Setting::kDesktopBackColour, 8);
  h.user.play();
  EXPECT_EQ(h.backend.screen().at(24, 79).bg, 8);
  EXPECT_EQ(h.toolkit.appearance(Setting::kDesktopBackColour), 8);
}

// Three ways to stop, each with its own harness, because a user whose program has ended plays
// nothing more. An empty exit status and a status of 0 are different results here: the first means
// the loop simply returned.
TEST(EventLoop, UnloadEndsTheLoopAndAConditionLeavingAHandlerEndsTheProgram) {
  ToolkitHarness h;
  Form& form = h.show(kForm, [&](Form& f) {
    f.on(Event::kUnload,
         [&] { h.trace.push_back(f.visible() ? "unload while shown" : "unload hidden"); });
  });
  form.get<CommandButton>("b2").on(Event::kClick, [&] { h.toolkit.unload(form); });
  // The handler unloads the only form from inside its own button's click. The unload event still
  // sees it visible, and with no form left the loop returns.
  h.user.alt('Q');
  EXPECT_EQ(h.trace, std::vector<std::string>{"unload while shown"});
  EXPECT_EQ(h.toolkit.loadedFormCount(), 0);
  EXPECT_EQ(h.toolkit.focused(), nullptr);
  EXPECT_FALSE(h.user.exitStatus()) << "the loop returns; the caller ends the program";

  ToolkitHarness fatal;
  Form& other = fatal.show(kForm);
  // No failure handler is active around the click, so the condition leaves the loop and the
  // scripted user records status 255 with the condition's number.
  other.get<CommandButton>("b1").on(Event::kClick, [] { fp::raise(53); });
  fatal.user.alt('G');
  EXPECT_EQ(fatal.user.exitStatus(), 255);
  EXPECT_EQ(fatal.user.fatalCondition(), 53);

  ToolkitHarness ending;
  Form& third = ending.show(kForm);
  third.get<CommandButton>("b1").on(Event::kClick, [&] { ending.toolkit.endProgram(0); });
  ending.user.alt('G');
  EXPECT_EQ(ending.user.exitStatus(), 0);
}

// The handler waits inside the message box call until the box is answered, so the code is set only
// afterwards. Of the three keys, X does nothing, Tab moves from OK to Cancel, and Enter presses
// Cancel.
TEST(ModalMessageBox, DeliversOnlyItsOwnEventsAndIsRecorded) {
  ToolkitHarness h;
  Form& form = h.show(kForm);
  int code = 0;
  form.get<CommandButton>("b1").on(
      Event::kClick, [&] { code = h.toolkit.messageBox("SURE?", Buttons::kOkCancel, "ASK"); });
  auto& t1 = form.get<TextBox>("t1");
  t1.on(Event::kChange, h.tracer("change"));
  // Typed into the box: nothing reaches the text box, which holds the focus behind it.
  h.user.answerWith({fp::terminal::KeyEvent{Key::kChar, 'X', false},
                     fp::terminal::KeyEvent{Key::kTab, 0, false},
                     fp::terminal::KeyEvent{Key::kEnter, 0, false}});
  const auto r = form.get<CommandButton>("b1").screenRect();
  h.user.click(r.top + 1, r.left + 1);
  EXPECT_EQ(code, kCancel);
  EXPECT_TRUE(t1.text().empty());
  EXPECT_TRUE(h.trace.empty());
  // Stops the test here if no box was recorded, since the checks below index the first one.
  ASSERT_EQ(h.user.boxes().size(), 1u);
  EXPECT_EQ(h.user.boxes()[0].title, "ASK");
  EXPECT_EQ(h.user.boxes()[0].text, "SURE?");
  EXPECT_EQ(h.user.boxes()[0].buttons, Buttons::kOkCancel);
}

// Keys and clicks that arrived before a box was on the screen (a paste, keys coalesced on their
// way, an Enter pressed while the work before the box ran) do not answer it.
TEST(ModalMessageBox, InputTypedAheadOfTheBoxDoesNotAnswerIt) {
  using Kind = fp::terminal::MouseEvent::Kind;
  // Both kinds of box: the OK-only box takes an answer at once, so nothing but the dropping of
  // what came ahead keeps that from answering it.
  for (const Buttons buttons : {Buttons::kOkCancel, Buttons::kOk}) {
    const MessageBoxLayout box = layoutMessageBox("SURE?", buttons, "ASK");
    const auto& ok = box.buttons.front();
    const fp::terminal::MouseEvent okPress{Kind::kPress, 0, ok.top + 1, ok.left + 1, {}};
    fp::terminal::MouseEvent okRelease = okPress;
    okRelease.kind = Kind::kRelease;
    struct Case {
      const char* name;
      std::vector<fp::terminal::InputEvent> ahead;
    };
    const Case cases[] = {
        {"Enter", {fp::terminal::KeyEvent{Key::kEnter, 0, false}}},
        {"Space, Alt+O",
         {fp::terminal::KeyEvent{Key::kChar, ' ', false},
          fp::terminal::KeyEvent{Key::kChar, 'O', true}}},
        {"a click on OK", {okPress, okRelease}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(buttons == Buttons::kOk ? "OK only" : "OK and Cancel");
      ToolkitHarness h;
      Form& form = h.show(kForm);
      int code = 0;
      form.get<CommandButton>("b1").on(
          Event::kClick, [&] { code = h.toolkit.messageBox("SURE?", buttons, "ASK"); });
      // What the user chose once the box could be seen: it is still there to be taken.
      h.user.answer(buttons == Buttons::kOk ? Answer::kOk : Answer::kCancel);
      std::vector<fp::terminal::InputEvent> burst{fp::terminal::KeyEvent{Key::kChar, 'G', true}};
      burst.insert(burst.end(), c.ahead.begin(), c.ahead.end());
      h.user.burst(burst);
      EXPECT_EQ(code, buttons == Buttons::kOk ? kOk : kCancel) << c.name;
      EXPECT_EQ(h.user.answersLeft(), 0) << c.name;
      EXPECT_TRUE(h.backend.inputEmpty()) << c.name;
    }
  }
}

// The box that asks (OK and Cancel) takes no answer that comes within its first 200 ms, though
// nothing of it came before the box was drawn; the OK-only box takes one at once.
TEST(ModalMessageBox, TheBoxThatAsksTakesNoAnswerInItsFirstMoments) {
  using namespace std::chrono_literals;
  const struct {
    Buttons buttons;
    std::chrono::milliseconds after;  // from the box drawn to the Enter taken
    int code;                         // Enter on OK, or the Cancel that followed it
  } cases[] = {
      {Buttons::kOkCancel, 0ms, kCancel},
      {Buttons::kOkCancel, kAnswerDelay - 1ms, kCancel},
      {Buttons::kOkCancel, kAnswerDelay, kOk},
      {Buttons::kOk, 0ms, kOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after.count());
    ToolkitHarness h;
    Form& form = h.show(kForm);
    int code = 0;
    form.get<CommandButton>("b1").on(
        Event::kClick, [&] { code = h.toolkit.messageBox("SURE?", c.buttons, "ASK"); });
    // The Enter comes as the box is drawn (its time is read first then), taken `after` later.
    const fp::terminal::Clock::time_point drawn{};
    bool sent = false;
    h.backend.setClock([&] {
      if (h.toolkit.openMessageBox() == nullptr) return drawn;
      if (!sent) {
        sent = true;
        h.backend.push(fp::terminal::KeyEvent{Key::kEnter, 0, false});
        return drawn;
      }
      return drawn + c.after;
    });
    h.user.answer(Answer::kCancel);  // what the user chose once the box could be read
    h.user.alt('G');
    EXPECT_EQ(code, c.code);
  }
}

TEST(ModalMessageBox, AClosedBoxIsOffTheScreenBeforeTheWorkItsAnswerStarts) {
  ToolkitHarness h;
  Form& form = h.show(kForm);
  std::string seenDuringTheWork;
  int presentsBefore = 0;
  form.get<CommandButton>("b1").on(Event::kClick, [&] {
    h.toolkit.messageBox("FIRST");
    presentsBefore = h.backend.presentCount();
    seenDuringTheWork = h.user.row(fp::screen::kRows / 2);  // the box's text row
    h.toolkit.messageBox("SECOND");
  });
  h.user.answer(Answer::kOk);
  h.user.answer(Answer::kOk);
  h.user.alt('G');
  ASSERT_EQ(h.user.boxes().size(), 2u);
  EXPECT_EQ(seenDuringTheWork.find("FIRST"), std::string::npos) << seenDuringTheWork;
  EXPECT_GT(presentsBefore, 0);
  // The second box drawn over the form, the first gone from under it.
  EXPECT_EQ(h.user.row(fp::screen::kRows / 2).find("FIRST"), std::string::npos);
  // The cursor on the box's OK, not in the form beneath it.
  const fp::screen::Rect ok = layoutMessageBox("SECOND", Buttons::kOk, "").buttons[0];
  const fp::screen::ScreenBuffer& shown = h.user.screenAtBox(1);
  EXPECT_TRUE(shown.cursorVisible && shown.cursorRow == ok.top + 1 &&
              ok.contains(shown.cursorRow, shown.cursorCol));
}

// Handlers note the number of presents so far, and the differences between the notes show where an
// update happened. The form is shown before they are attached, so its first focus event adds no
// note.
TEST(Presenting, OneUpdatePerBatchOfInputAndNoneBetweenDrawingSteps) {
  ToolkitHarness h;
  Form& form = h.show(kForm);
  auto& t1 = form.get<TextBox>("t1");
  // The presents counted as each input is handled: between two inputs that came apart, one
  // update; between inputs that came together, none.
  std::vector<int> atInput;
  bool inHandler = false;
  t1.on(Event::kChange, [&] {
    // The button's handler also changes this text box; the flag keeps those changes from adding
    // notes, so the expected four remain.
    if (!inHandler) atInput.push_back(h.backend.presentCount());
  });
  // A handler that changes the screen several times over is seen only once it has ended.
  form.get<CommandButton>("b1").on(Event::kClick, [&] {
    inHandler = true;
    atInput.push_back(h.backend.presentCount());
    t1.setText("ONE");
    h.toolkit.setAppearance(Setting::kDesktopFillCharacter, 32);
    t1.setText("TWO");
    inHandler = false;
  });
  t1.on(Event::kGotFocus, [&] { atInput.push_back(h.backend.presentCount()); });
  // These two keys come apart: the second is handed over only when the toolkit waits again, and it
  // presents before that wait.
  h.user.type("ab");
  h.user.burst({fp::terminal::KeyEvent{Key::kChar, 'G', true},
                fp::terminal::KeyEvent{Key::kBackTab, 0, false}});  // b1, then back to t1
  // The four notes are the change for a, the change for b, the button's click, and t1 taking the
  // focus back.
  ASSERT_EQ(atInput.size(), 4u);
  EXPECT_EQ(atInput[1] - atInput[0], 1);
  EXPECT_EQ(atInput[3] - atInput[2], 0) << "the batch is not presented until it is handled";
  // Two assignments, a new fill character and two focus moves add a single present in all.
  EXPECT_EQ(h.backend.presentCount(), atInput[3] + 1)
      << "the handler's steps and the rest of the batch were presented as one";
  EXPECT_EQ(h.backend.screen().at(0, 0).ch, ' ');
  EXPECT_TRUE(t1.hasFocus());
}

// A paste is text for the focused text box, and nothing to any other control; the keys of a
// flood (a paste from a terminal that does not mark it) edit a text box at most.
TEST(PastesAndFloods, AreTextForTheFocusedTextBoxAndPressNothing) {
  ToolkitHarness h;
  Form& form = h.show(kForm);
  auto& t1 = form.get<TextBox>("t1");
  int clicks = 0;
  for (const char* button : {"b1", "b2"})
    form.get<CommandButton>(button).on(Event::kClick, [&] { ++clicks; });
  const auto flood = [](Key k, std::uint8_t ch = 0, bool alt = false) {
    return fp::terminal::KeyEvent{k, ch, alt, true};
  };
  h.user.burst({flood(Key::kChar, 'a'), flood(Key::kTab), flood(Key::kChar, 'b'),
                flood(Key::kEnter), flood(Key::kChar, 'G', true), flood(Key::kF10),
                flood(Key::kEscape), flood(Key::kChar, 'c'), flood(Key::kBackspace),
                fp::terminal::PasteEvent{"LETTER.TXT\t2 KB\r"}});
  EXPECT_EQ(t1.text(), "abLETTER.TXT2 KB");
  EXPECT_TRUE(t1.hasFocus());
  EXPECT_EQ(form.menuBar().state(), MenuBar::State::kClosed);

  // On a button, neither a flood's Enter and Space nor a paste press it.
  h.user.press(Key::kTab);
  ASSERT_TRUE(form.get<CommandButton>("b1").hasFocus());
  h.user.burst({flood(Key::kEnter), flood(Key::kChar, ' '), fp::terminal::PasteEvent{"\r \r"}});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(t1.text(), "abLETTER.TXT2 KB");
  h.user.press(Key::kEnter);
  EXPECT_EQ(clicks, 1) << "a person's Enter presses it";
}

TEST(Drawing, TheCursorStandsOnTheFocusedButtonsAccessKey) {
  ToolkitHarness h;
  Form& form = h.show(kForm);
  h.user.press(Key::kTab);
  const auto b1 = form.get<CommandButton>("b1").screenRect();
  const auto& s = h.backend.screen();
  EXPECT_TRUE(s.cursorVisible);
  EXPECT_EQ((std::pair{s.cursorRow, s.cursorCol}), (std::pair{b1.top + 1, b1.left + 4}));  // G
}

TEST(Drawing, FormCaptionsAndCursor) {
  ToolkitHarness h;
  Form& form = h.show(kForm);
  const auto& s = h.backend.screen();
  // The form's area in its back colour, the desktop around it in the defaults.
  EXPECT_EQ(s.at(2, 30).bg, 3);
  // Row 1 is just above the form, which starts at row 2, so this cell belongs to the desktop.
  EXPECT_EQ(s.at(1, 5).ch, 176);
  EXPECT_EQ(s.at(1, 5).fg, 7);
  // The button caption without its ampersand, the access key in white.
  const auto b1 = form.get<CommandButton>("b1").screenRect();
  // The caption is 2 characters wide without the ampersand and centred in 10 columns, so it starts
  // at (10 - 2) / 2 = 4.
  EXPECT_EQ(h.user.row(b1.top + 1, b1.left + 4, 2), "Go");
  EXPECT_EQ(s.at(b1.top + 1, b1.left + 4).fg, 15);
  EXPECT_EQ(s.at(b1.top + 1, b1.left + 5).fg, 0);
  // The caret in the focused, empty text box.
  EXPECT_TRUE(s.cursorVisible);
  // t1 starts at row 2, column 5, and its border takes one cell on each side, which puts the first
  // text cell at row 3, column 6.
  EXPECT_EQ(s.cursorRow, 3);
  EXPECT_EQ(s.cursorCol, 6);
  // The frame's caption on its border, the selected option marked.
  const auto f1 = form.find("f1")->screenRect();
  EXPECT_EQ(h.user.row(f1.top, f1.left + 1, 1), "F");
  // o1 lies in the first row inside the frame's border, and its mark is drawn in the second column
  // from the frame's left edge.
  EXPECT_EQ(s.at(f1.top + 1, f1.left + 2).ch, 7);
}

}  // namespace
