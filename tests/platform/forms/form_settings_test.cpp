// Every setting of a form description either shows its effect or is refused at load.

#include "platform/forms/form_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forms/command_button.h"
#include "platform/forms/file_list.h"
#include "platform/forms/label.h"
#include "platform/forms/option_button.h"
#include "platform/forms/text_box.h"
#include "platform/forms/toolkit_harness.h"

namespace {

using namespace fp::forms;
using fp::testing::ToolkitHarness;
using Key = fp::terminal::Key;
using Names = std::vector<std::string>;

// A form with a control of every kind, each setting left as a description leaves it or set to
// a value the toolkit acts on.
struct Described {
  // The description must be accepted as it stands, because each test below changes a setting or
  // two and blames the result on that change. "T" is the form's own name, so a row with that
  // container lies directly on the form. The two option buttons lie in the frame, and the menu
  // entries have no place or size, which a menu entry may not set.
  Described() {
    rows = {
        {.name = "text",
         .kind = ControlKind::kTextBox,
         .container = "T",
         .height = 3,
         .width = 20,
         .borderStyle = 1,
         .scrollBars = ScrollBars::kHorizontal},
        {.name = "notes",
         .kind = ControlKind::kTextBox,
         .container = "T",
         .top = 3,
         .height = 4,
         .width = 20,
         .tabIndex = 1,
         .multiLine = true,
         .scrollBars = ScrollBars::kVertical},
        {.name = "ok",
         .kind = ControlKind::kCommandButton,
         .container = "T",
         .top = 7,
         .height = 3,
         .width = 8,
         .tabIndex = 2,
         .caption = "OK",
         .defaultButton = true},
        {.name = "quit",
         .kind = ControlKind::kCommandButton,
         .container = "T",
         .top = 7,
         .left = 9,
         .height = 3,
         .width = 8,
         .tabIndex = 3,
         .caption = "QUIT",
         .cancelButton = true},
        {.name = "other",
         .kind = ControlKind::kCommandButton,
         .container = "T",
         .top = 7,
         .left = 18,
         .height = 3,
         .width = 8,
         .tabIndex = 4,
         .caption = "OTHER"},
        {.name = "title",
         .kind = ControlKind::kLabel,
         .container = "T",
         .top = 10,
         .width = 20,
         .tabIndex = 5,
         .backColour = 1,
         .caption = "&Name",
         .alignment = Alignment::kRight,
         .autoSize = true},
        {.name = "frame",
         .kind = ControlKind::kFrame,
         .container = "T",
         .top = 11,
         .height = 4,
         .width = 12,
         .tabIndex = 6,
         .caption = "&Kind"},
        {.name = "one",
         .kind = ControlKind::kOptionButton,
         .container = "frame",
         .width = 9,
         .tabIndex = 7,
         .caption = "ONE",
         .value = true},
        {.name = "two",
         .kind = ControlKind::kOptionButton,
         .container = "frame",
         .top = 1,
         .width = 9,
         .tabIndex = 8,
         .caption = "TWO",
         .tabStop = false},
        {.name = "drives",
         .kind = ControlKind::kDriveList,
         .container = "T",
         .top = 15,
         .width = 12,
         .tabIndex = 9},
        {.name = "files",
         .kind = ControlKind::kFileList,
         .container = "T",
         .left = 30,
         .height = 8,
         .width = 14,
         .tabIndex = 10,
         .pattern = "*.TXT",
         .normalFiles = false,
         .archiveFiles = false,
         .readOnlyFiles = false,
         .hiddenFiles = true,
         .systemFiles = true},
        {.name = "menu", .kind = ControlKind::kMenuTitle, .container = "T", .caption = "&FILE"},
        {.name = "item",
         .kind = ControlKind::kMenuItem,
         .container = "menu",
         .caption = "OPEN",
         .checked = true},
        {.name = "line",
         .kind = ControlKind::kMenuItem,
         .container = "menu",
         .caption = "-",
         .enabled = false,
         .separator = true},
    };
    // The form's colour differs from the label's colour 1, so a test can see on the screen where
    // the label ends.
    form = {.name = "T", .height = 20, .width = 50, .controlBox = false, .backColour = 3};
  }
  // Gives the row itself, to be changed in place before description() is called. An unknown name
  // throws, so a misspelt case cannot pass by changing nothing. Adding to rows may move them and
  // leave earlier references dangling.
  ControlDescription& row(std::string_view name) {
    for (ControlDescription& r : rows)
      if (r.name == name) return r;
    throw std::logic_error("no row " + std::string(name));
  }
  // The rows are handed to the form at each call, not once in the constructor, so that changed and
  // added rows are included. The result refers to this object and must not outlive it.
  const FormDescription& description() {
    form.controls = rows;
    return form;
  }
  std::vector<ControlDescription> rows;
  FormDescription form;
};

// The ground for the refusals below: only because the unchanged description gives no message can a
// single message there be put down to the one change.
TEST(FormSettings, WhatTheToolkitActsOnLoads) {
  Described d;
  EXPECT_EQ(refusedSettings(d.description()), Names{});
  ToolkitHarness h;
  h.show(d.description());
  EXPECT_EQ(h.toolkit.loadedFormCount(), 1);
}

// One change to an otherwise accepted description, with the full text of the message it must
// bring.
struct Refusal {
  const char* what;
  std::function<void(Described&)> change;
  const char* message;
};

TEST(FormSettings, WhatItWouldStoreAndIgnoreIsRefusedAtLoadWithItsMessage) {
  // Each case breaks one rule only. Where two rows clash, the message names the later row and, for
  // buttons, the earlier one as the holder: making ok a second cancel button is reported against
  // quit, which comes after it, while a second default button is reported against other, as ok
  // comes first.
  const Refusal cases[] = {
      {"a bordered form", [](Described& d) { d.form.borderStyle = 2; },
       "form T: borderStyle must be 0 (this toolkit draws borderless forms only)"},
      {"a form's caption", [](Described& d) { d.form.caption = "TITLE"; },
       "form T: caption must be empty (a borderless form has no title bar to show it)"},
      {"a hidden form", [](Described& d) { d.form.visible = false; },
       "form T: visible must be on (a form stays hidden until it is shown, whatever its "
       "description says)"},
      {"a disabled form", [](Described& d) { d.form.enabled = false; },
       "form T: enabled must be on (a disabled form could take no input, and nothing enables "
       "a form)"},
      {"a form's colour", [](Described& d) { d.form.foreColour = 16; },
       "form T: foreColour must be 0 to 15 (the colours of the palette)"},
      {"a control's colour", [](Described& d) { d.row("ok").backColour = 200; },
       "form T, ok: backColour must be 0 to 15 (the colours of the palette)"},
      {"a setting of another kind", [](Described& d) { d.row("title").multiLine = true; },
       "form T, title: sets multiLine, which a label does not have"},
      {"a file list's setting on a button", [](Described& d) { d.row("ok").hiddenFiles = true; },
       "form T, ok: sets hiddenFiles, which a command button does not have"},
      {"a pattern on a text box", [](Described& d) { d.row("text").pattern = "*.TXT"; },
       "form T, text: sets pattern, which a text box does not have"},
      {"a tab stop on a label", [](Described& d) { d.row("title").tabStop = false; },
       "form T, title: sets tabStop, which a label does not have"},
      {"a menu entry's place", [](Described& d) { d.row("item").top = 2; },
       "form T, item: sets top, which a menu item does not have"},
      {"a default menu title", [](Described& d) { d.row("menu").defaultButton = true; },
       "form T, menu: sets defaultButton, which a menu title does not have"},
      {"a drive list's starting drive", [](Described& d) { d.row("drives").caption = "D:"; },
       "form T, drives: caption must be empty (a drive list starts on the current drive)"},
      {"a text box's double border", [](Described& d) { d.row("text").borderStyle = 2; },
       "form T, text: borderStyle must be 0 or 1 (none or a single-lined border)"},
      {"a label's border", [](Described& d) { d.row("title").borderStyle = 1; },
       "form T, title: borderStyle must be 0 (a label is one line of text and draws no border)"},
      {"a horizontal bar on a multi-line box",
       [](Described& d) { d.row("notes").scrollBars = ScrollBars::kBoth; },
       "form T, notes: scrollBars must be none or vertical in a multi-line box, none or "
       "horizontal in a single line (a multi-line box wraps its lines, and a single line "
       "scrolls sideways under the caret)"},
      {"a vertical bar on a single line",
       [](Described& d) { d.row("text").scrollBars = ScrollBars::kVertical; },
       "form T, text: scrollBars must be none or vertical in a multi-line box, none or "
       "horizontal in a single line (a multi-line box wraps its lines, and a single line "
       "scrolls sideways under the caret)"},
      {"two default buttons", [](Described& d) { d.row("other").defaultButton = true; },
       "form T, other: only one control may be the default button (defaultButton), and ok is"},
      {"two cancel buttons", [](Described& d) { d.row("ok").cancelButton = true; },
       "form T, quit: only one control may be the cancel button (cancelButton), and ok is"},
      {"two selected options of a group", [](Described& d) { d.row("two").value = true; },
       "form T, two: only one control may be the selected option button of its container "
       "(value), and one is"},
      {"a menu item on the form", [](Described& d) { d.row("item").container = "T"; },
       "form T, item: its container T is the form (a menu item's container is a menu title)"},
      {"a menu title in a frame", [](Described& d) { d.row("menu").container = "frame"; },
       "form T, menu: its container frame is a frame (a menu title's container is the form)"},
      {"a control in a text box", [](Described& d) { d.row("two").container = "text"; },
       "form T, two: its container text is a text box (a control's container is the form or "
       "a frame)"},
  };
  for (const Refusal& c : cases) {
    // A fresh description for each case, so that no change carries over into the next one.
    Described d;
    c.change(d);
    // Comparing the whole list also proves that the change brings no second message.
    EXPECT_EQ(refusedSettings(d.description()), Names{c.message}) << c.what;
    ToolkitHarness h;
    // The same fault must stop the load, with the same words. The change was made outside this
    // block, so a logic_error from row() cannot be mistaken for the refusal.
    try {
      h.toolkit.load(d.description());
      // A failure that does not end the test, so the remaining cases still run.
      ADD_FAILURE() << c.what << " loaded";
    } catch (const std::logic_error& refused) {
      EXPECT_STREQ(refused.what(), c.message) << c.what;
    }
    // The refusal must leave no half-loaded form behind; the harness is new, so the count starts
    // from nothing.
    EXPECT_EQ(h.toolkit.loadedFormCount(), 0) << c.what;
  }
}

TEST(FormSettings, OptionsOfTwoGroupsMayEachBeSelected) {
  Described d;
  // This option lies on the form and "one" in the frame. Both are selected, which is accepted
  // because the limit of one holds for each container, not for the whole form.
  d.rows.push_back({.name = "three",
                    .kind = ControlKind::kOptionButton,
                    .container = "T",
                    .top = 16,
                    .width = 9,
                    .tabIndex = 11,
                    .caption = "THREE",
                    .value = true});
  EXPECT_EQ(refusedSettings(d.description()), Names{});
}

// The file list's attribute settings, over a directory of files with every attribute.
TEST(FileListSettings, ShowTheFilesOfTheAttributesTheyChoose) {
  // The switches given to the list, and the names it must then show in alphabetical order.
  struct Case {
    const char* what;
    ShownFiles shown;
    Names listed;
  };
  // The expected lists fit one rule. A hidden or system file needs the switch for each of those
  // attributes it has, so HIDSYS appears only with both on. Of the files that pass, normal lists
  // them all, which is why ARC and RO stay in the last case with their own switches off. With
  // normal off, a file needs one attribute whose switch is on: HIDRO is listed under hidden files
  // alone although read-only is off.
  const Case cases[] = {
      {"as a description leaves them", {}, {"ARC", "PLAIN", "RO"}},
      {"hidden files on", {.hidden = true}, {"ARC", "HID", "HIDRO", "PLAIN", "RO"}},
      {"system files on", {.system = true}, {"ARC", "PLAIN", "RO", "SYS"}},
      {"hidden and system files on",
       {.hidden = true, .system = true},
       {"ARC", "HID", "HIDRO", "HIDSYS", "PLAIN", "RO", "SYS"}},
      {"normal files off: those without attributes go", {.normal = false}, {"ARC", "RO"}},
      {"normal and read-only files off", {.normal = false, .readOnly = false}, {"ARC"}},
      {"system files alone",
       {.normal = false, .archive = false, .readOnly = false, .system = true},
       {"SYS"}},
      {"hidden files alone",
       {.normal = false, .archive = false, .readOnly = false, .hidden = true},
       {"HID", "HIDRO"}},
      {"read-only and archive off while normal files are on",
       {.archive = false, .readOnly = false},
       {"ARC", "PLAIN", "RO"}},
  };
  for (const Case& c : cases) {
    ToolkitHarness h;
    // One file for each attribute and two with a pair of them, all in the root; PLAIN has none, so
    // only the normal switch can list it.
    h.disk.addFile("C:\\PLAIN");
    h.disk.addFile("C:\\RO", {.readOnly = true});
    h.disk.addFile("C:\\ARC", {.archive = true});
    h.disk.addFile("C:\\HID", {.hidden = true});
    h.disk.addFile("C:\\HIDRO", {.readOnly = true, .hidden = true});
    h.disk.addFile("C:\\SYS", {.system = true});
    h.disk.addFile("C:\\HIDSYS", {.hidden = true, .system = true});
    // The switches go in through the description, so the test covers the way from the description
    // to the control as well as the filter itself.
    const ControlDescription rows[] = {{.name = "files",
                                        .kind = ControlKind::kFileList,
                                        .container = "F",
                                        .height = 10,
                                        .width = 14,
                                        .normalFiles = c.shown.normal,
                                        .archiveFiles = c.shown.archive,
                                        .readOnlyFiles = c.shown.readOnly,
                                        .hiddenFiles = c.shown.hidden,
                                        .systemFiles = c.shown.system}};
    // Ten rows less the two of the border leave eight, enough for the seven names of the longest
    // case without scrolling.
    const FormDescription form{.name = "F", .height = 10, .width = 20, .controls = rows};
    const FileList& files = h.show(form).get<FileList>("files");
    Names listed;
    for (int i = 0; i < files.listCount(); ++i) listed.push_back(files.item(i));
    EXPECT_EQ(listed, c.listed) << c.what;
    // What the list holds is what the screen shows, inside its border.
    for (std::size_t i = 0; i < c.listed.size(); ++i)
      EXPECT_EQ(h.user.row(static_cast<int>(i) + 1, 1, static_cast<int>(c.listed[i].size())),
                c.listed[i])
          << c.what;
  }
}

// The described form shown, the clicks of its buttons traced, the focus on `focused`.
struct Shown {
  // The handlers are attached in the callback given to show, and the focus is set afterwards, so
  // each test starts from a known control.
  explicit Shown(Described& d, const char* focused = "text") {
    form = &h.show(d.description(), [&](Form& f) {
      // Only the three buttons are traced, so the trace tells which of them was pressed and how
      // often.
      for (const char* name : {"ok", "quit", "other"})
        f.find(name)->on(Event::kClick, h.tracer(std::string(name) + " click"));
    });
    h.user.run([&] { form->find(focused)->setFocus(); });
  }
  // An empty name stands for no focus at all, so a lost focus fails a comparison instead of
  // crashing.
  std::string focusName() const { return h.toolkit.focused() ? h.toolkit.focused()->name() : ""; }
  ToolkitHarness h;
  // Points to the form shown through h, so it is of use only while this object lives.
  Form* form = nullptr;
};

TEST(CommandButtonSettings, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
  struct Case {
    const char* focused;
    Key key;
    Names trace;
  };
  // The focused control has first claim on Enter: a button presses itself, so quit is clicked
  // although ok is the default, and the notes and the file list keep the key. The text box and the
  // option button leave it to the default button. Esc reaches the cancel button from every control
  // tried here, even from another button.
  const Case cases[] = {
      {"text", Key::kEnter, {"ok click"}},
      {"text", Key::kEscape, {"quit click"}},
      {"other", Key::kEnter, {"other click"}},  // a focused button takes Enter itself
      {"other", Key::kEscape, {"quit click"}},
      {"quit", Key::kEnter, {"quit click"}},
      {"notes", Key::kEnter, {}},  // a new line
      {"notes", Key::kEscape, {"quit click"}},
      {"one", Key::kEnter, {"ok click"}},
      {"files", Key::kEnter, {}},  // the list's own use of Enter
  };
  for (const Case& c : cases) {
    Described d;
    // Declared after the description, so the form is gone before the rows it was made from.
    Shown s(d, c.focused);
    s.h.user.press(c.key);
    EXPECT_EQ(s.h.trace, c.trace) << c.focused;
    // A button pressed through Enter or Esc is clicked without being focused, so typing can go on
    // where it was.
    EXPECT_EQ(s.focusName(), c.focused) << "the focus stays";
  }
}

TEST(CommandButtonSettings, AButtonThatCannotBePressedOrNoneSetTakesNoEnterOrEsc) {
  {
    Described d;
    Shown s(d);
    // Changed after loading, by one means each: ok is disabled and quit is hidden, and either is
    // enough to keep the key from pressing the button.
    s.h.user.run([&] {
      s.form->find("ok")->setEnabled(false);
      s.form->find("quit")->setVisible(false);
    });
    s.h.user.press(Key::kEnter);
    s.h.user.press(Key::kEscape);
    EXPECT_EQ(s.h.trace, Names{});
  }
  // The second half leaves both buttons usable but gives neither role to any control.
  Described d;
  d.row("ok").defaultButton = false;
  d.row("quit").cancelButton = false;
  Shown s(d);
  s.h.user.press(Key::kEnter);
  s.h.user.press(Key::kEscape);
  EXPECT_EQ(s.h.trace, Names{});
  // The keys were pressed with the focus on this single-line box, and must not leave characters in
  // it either.
  EXPECT_EQ(s.form->get<TextBox>("text").text(), "");
}

TEST(LabelSettings, AutoSizeFitsTheCaptionOnOneLine) {
  Described d;
  // A described height of 3 and width of 20, so that the sizes checked below can only come from
  // the fitting.
  d.row("title").height = 3;
  Shown s(d);
  const Label& title = s.form->get<Label>("title");
  // The caption "&Name" has five characters, but the ampersand only marks the access key and takes
  // no cell.
  EXPECT_EQ(title.bounds().width, 4);
  EXPECT_EQ(title.bounds().height, 1);
  // Row 10 of the client area, which begins below the menu bar: the label's colour ends with
  // its caption.
  const auto& screen = s.h.user.screen();
  // Screen row 11 is the label's top of 10 plus the one row of the menu bar.
  EXPECT_EQ(s.h.user.row(11, 0, 4), "Name");
  // Columns 0 to 3 hold the four letters in the label's colour 1; column 4 already shows the
  // form's colour 3.
  EXPECT_EQ(screen.at(11, 3).bg, 1);
  EXPECT_EQ(screen.at(11, 4).bg, 3);
}

TEST(LabelSettings, AutoSizeOffKeepsTheDescribedWidth) {
  Described d;
  d.row("title").autoSize = false;
  Shown s(d);
  EXPECT_EQ(s.form->get<Label>("title").bounds().width, 20);
  // Four letters at the right of 20 columns begin at column 16.
  EXPECT_EQ(s.h.user.row(11, 16, 4), "Name") << "aligned right in its width";
}

TEST(LabelSettings, TheAccessKeyOfALabelOrFrameFocusesTheNextControlInTabOrder) {
  Described d;
  d.row("title").tabIndex = 0;  // after the text box, which was made first: then the notes
  Shown s(d);
  // K is marked in the frame's caption "&Kind". The frame has tab index 6 and takes no focus
  // itself, so it goes to index 7, the option "one".
  s.h.user.alt('K');
  EXPECT_EQ(s.focusName(), "one") << "the frame's first option";
  s.h.user.alt('N');
  // The label now shares index 0 with the text box and counts as the later of the two, so the next
  // control is the notes at index 1. Had the label come first, the text box would have been
  // focused.
  EXPECT_EQ(s.focusName(), "notes");
  EXPECT_EQ(s.h.trace, Names{}) << "nothing is pressed";
  // The option was selected from the start, and reaching it by the key leaves it so.
  EXPECT_EQ(s.form->get<fp::forms::OptionButton>("one").value(), true);
  // The label begins at column 0 and N is its first letter, so the mark is looked for there.
  EXPECT_EQ(s.h.user.screen().at(11, 0).fg, fp::screen::kWhite) << "the marked letter";
  s.h.user.run([&] { s.form->find("title")->setEnabled(false); });
  s.h.user.alt('N');
  s.h.user.alt('K');
  EXPECT_EQ(s.focusName(), "one") << "a disabled label's key does nothing";
}

}  // namespace
