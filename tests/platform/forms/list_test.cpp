/*
 * Checks a drive list, a directory list and a file list on one form, running against the harness's
 * simulated disk. The fixture fills the disk, shows the form and attaches tracers that write each
 * event into h.trace. A test then assigns through the setters or plays keys and clicks through
 * h.user, and compares the lists' state with the trace. The lists do not follow one another by
 * themselves: a new drive reaches the directories and files through change handlers, which one
 * test attaches. Failed assignments are seen as condition numbers and must leave the list as it
 * was.
 */
#include <gtest/gtest.h>

#include "conditions/failure_handler.h"
#include "platform/forms/directory_list.h"
#include "platform/forms/drive_list.h"
#include "platform/forms/file_list.h"
#include "platform/forms/toolkit_harness.h"

namespace {

using namespace fp::forms;
using fp::testing::ToolkitHarness;
using Key = fp::terminal::Key;

// The drive list is one row high and the other two start right below it, so its opened drop-down
// has to cover them. The tab order 0, 1, 2 is what takes the focus from the drives to the
// directories when Tab is pressed.
constexpr ControlDescription kControls[] = {
    {.name = "drives",
     .kind = ControlKind::kDriveList,
     .container = "L",
     .top = 0,
     .left = 0,
     .height = 1,
     .width = 15,
     .tabIndex = 0,
     .backColour = 11},
    {.name = "dirs",
     .kind = ControlKind::kDirectoryList,
     .container = "L",
     .top = 1,
     .left = 0,
     .height = 8,
     .width = 16,
     .tabIndex = 1,
     .backColour = 3},
    {.name = "files",
     .kind = ControlKind::kFileList,
     .container = "L",
     .top = 1,
     .left = 17,
     .height = 8,
     .width = 16,
     .tabIndex = 2,
     .backColour = 3},
};
constexpr FormDescription kForm{.name = "L", .borderStyle = 0, .controls = kControls};

// Runs the steps under a failure handler and gives the number of the condition they raised, or 0
// when they finished. Steps after the raising one do not run, which DriveAssignment uses to tell
// where a failure struck.
fp::ConditionNumber conditionOf(const std::function<void()>& steps) {
  fp::FailureHandler onFailure;
  return onFailure.run(steps).value_or(0);
}

struct ListTest : ::testing::Test {
  // The disk is filled in the constructor because SetUp shows the form afterwards, and the lists
  // already have their contents at that point.
  ListTest() {
    // The second argument is the drive's current directory. It becomes the starting path of both
    // lists, and it is where a bare drive name leads: "D: [DATA]" ends at "D:\".
    h.disk.addDrive("C:", "C:\\WORK");
    h.disk.addDrive("D: [DATA]", "D:\\");
    h.disk.addDrive("E:", "E:\\");
    h.disk.addDirectory("C:\\WORK\\SUB1");
    h.disk.addDirectory("C:\\WORK\\SUB2");
    h.disk.addDirectory("C:\\DOCS\\OLD");
    for (const char* file : {"C:\\WORK\\A.TXT", "C:\\WORK\\B.DOC", "C:\\WORK\\C.TXT",
                             "C:\\DOCS\\README.TXT", "D:\\X.EXE"})
      h.disk.addFile(file);
  }
  void SetUp() override {
    form = &h.show(kForm, [&](Form& f) {
      f.find("drives")->on(Event::kChange, h.tracer("drive change"));
      f.find("dirs")->on(Event::kChange, h.tracer("dir change"));
      f.find("files")->on(Event::kClick, h.tracer("file click"));
    });
  }
  DriveList& drives() { return form->get<DriveList>("drives"); }
  DirectoryList& dirs() { return form->get<DirectoryList>("dirs"); }
  FileList& files() { return form->get<FileList>("files"); }
  std::vector<std::string> items(const DirectoryList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.listCount(); ++i) out.push_back(list.item(i));
    return out;
  }
  std::vector<std::string> items(const FileList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.listCount(); ++i) out.push_back(list.item(i));
    return out;
  }
  ToolkitHarness h;
  // Null until SetUp has run, so drives(), dirs() and files() cannot be used in the constructor.
  // The fixture does not own the form.
  Form* form = nullptr;
};

TEST_F(ListTest, StateAtStart) {
  EXPECT_EQ(drives().drive(), "C:");
  EXPECT_EQ(drives().listCount(), 3);
  EXPECT_EQ(dirs().path(), "C:\\WORK");
  EXPECT_EQ(files().path(), "C:\\WORK");
  EXPECT_EQ(files().pattern(), "*.*");
  EXPECT_EQ(items(files()), (std::vector<std::string>{"A.TXT", "B.DOC", "C.TXT"}));
  // -1 stands for no selection. An index out of range at either end, -1 or 3 with three files,
  // gives an empty text and raises no condition.
  EXPECT_EQ(files().listIndex(), -1);
  EXPECT_EQ(files().item(-1), "");
  EXPECT_EQ(files().item(3), "");
  EXPECT_TRUE(h.trace.empty()) << "no event while the form loads";
}

// The rows build on each other: each starts with the drive the previous one left. "c: [ANY LABEL]"
// raises no event because the two failures before it kept C: selected, and "d" then really moves
// to D:, so reordering the rows changes the expected results.
TEST_F(ListTest, DriveAssignment) {
  const struct {
    const char* value;
    fp::ConditionNumber condition;
    const char* drive;
    bool event;
  } cases[] = {
      {"", 380, "C:", false},
      {"Z:", 68, "C:", false},
      {"c: [ANY LABEL]", 0, "C:", false},  // the selected drive: nothing
      {"d", 0, "D: [DATA]", true},         // upper-cased
      {"E:\\SOME\\PATH", 0, "E:", true},   // the first character counts
  };
  for (const auto& c : cases) {
    h.trace.clear();
    // Taken anew for each row, to show that the drives are enumerated once more on a real change
    // and not at all for a failure or for the drive already selected.
    const int enumerations = h.disk.driveEnumerations();
    EXPECT_EQ(conditionOf([&] {
                drives().setDrive(c.value);
                // Marks that the assignment returned. It must follow "drive change", since the
                // event runs inside setDrive, and it is missing when a condition ends the steps
                // early.
                h.trace.push_back("after");
              }),
              c.condition)
        << c.value;
    EXPECT_EQ(drives().drive(), c.drive) << c.value;
    const auto expected = c.condition ? std::vector<std::string>{}
                          : c.event   ? std::vector<std::string>{"drive change", "after"}
                                      : std::vector<std::string>{"after"};
    EXPECT_EQ(h.trace, expected) << c.value;
    EXPECT_EQ(h.disk.driveEnumerations(), enumerations + (c.event ? 1 : 0)) << c.value;
  }
}

TEST_F(ListTest, ChangeHandlersRunNestedInsideTheAssignments) {
  // This handler takes the place of the tracer from SetUp. If both ran, "drive change" would stand
  // twice in the trace.
  drives().on(Event::kChange, [&] {
    h.trace.push_back("drive change");
    // The drive's text is "D: [DATA]", label included. setPath drops the label and goes to that
    // drive's current directory, "D:\", whose change event hands the path on to the files before
    // this call returns.
    dirs().setPath(drives().drive());
    h.trace.push_back("drive change end");
  });
  dirs().on(Event::kChange, [&] {
    h.trace.push_back("dir change " + dirs().path());
    files().setPath(dirs().path());
  });
  drives().setDrive("D:");
  EXPECT_EQ(h.trace,
            (std::vector<std::string>{"drive change", "dir change D:\\", "drive change end"}));
  EXPECT_EQ(items(files()), std::vector<std::string>{"X.EXE"});
}

TEST_F(ListTest, DirectoryPathAssignment) {
  const struct {
    const char* value;
    fp::ConditionNumber condition;
    const char* path;
  } cases[] = {
      {"SUB1", 0, "C:\\WORK\\SUB1"},  // relative to the list's path
      {"..\\DOCS", 0, "C:\\DOCS"},
      {"..\\..\\DOCS", 76, "C:\\WORK"},                 // above the root
      {"c : \\ docs\\old [JUNK]", 0, "C:\\DOCS\\OLD"},  // cleaned
      {"\\", 0, "C:\\"},
      {"C:SUB2", 0, "C:\\WORK\\SUB2"},  // relative on the same drive
      {"C:", 0, "C:\\WORK"},            // the same path: nothing
      {"D: [DATA]", 0, "D:\\"},         // another drive's current directory
      {"", 76, "C:\\WORK"},
      {"[ONLY A LABEL]", 76, "C:\\WORK"},
      {"NOPE", 76, "C:\\WORK"},
      {"E:", 71, "C:\\WORK"},  // a drive without a disk
  };
  // Made to fail after the form has loaded, so that of the rows below just "E:" meets condition
  // 71.
  h.disk.failDrive('E', 71);
  for (const auto& c : cases) {
    // Brings each row back to C:\WORK, because the relative paths are resolved from there. From
    // C:\WORK the first ".." reaches the root, so "..\..\DOCS" fails at the second. The trace is
    // cleared afterwards since this reset may itself raise a change.
    ASSERT_EQ(conditionOf([&] { dirs().setPath("C:\\WORK"); }), 0);
    h.trace.clear();
    EXPECT_EQ(conditionOf([&] { dirs().setPath(c.value); }), c.condition) << c.value;
    EXPECT_EQ(dirs().path(), c.path) << c.value;
    // An event is due just when the path differs from the starting one. Failures and "C:", which
    // leads to the path already set, must leave the trace empty.
    const bool moved = std::string(c.path) != "C:\\WORK";
    EXPECT_EQ(h.trace, moved ? std::vector<std::string>{"dir change"} : std::vector<std::string>{})
        << c.value;
  }
}

TEST_F(ListTest, DirectoryContentsLevelsIndentedThenSubdirectories) {
  // Each level of the path is indented one blank more than its parent, and the subdirectories one
  // more than the current directory. Index 1 is " WORK", the current directory itself.
  EXPECT_EQ(items(dirs()), (std::vector<std::string>{"C:\\", " WORK", "  SUB1", "  SUB2"}));
  EXPECT_EQ(dirs().listIndex(), 1);
  dirs().setPath("\\DOCS\\OLD");
  EXPECT_EQ(items(dirs()), (std::vector<std::string>{"C:\\", " DOCS", "  OLD"}));
  dirs().setPath("\\");
  // Subdirectories come in name order: DOCS stands before WORK although WORK was put on the disk
  // first.
  EXPECT_EQ(items(dirs()), (std::vector<std::string>{"C:\\", " DOCS", " WORK"}));
  EXPECT_EQ(dirs().itemPath(2), "C:\\WORK");
  h.user.play();
  const auto r = dirs().screenRect();
  // Row top + 1 holds item 0, inside the border, so item 1 is at top + 2. The indenting blank is
  // part of what is drawn.
  EXPECT_EQ(h.user.row(r.top + 2, r.left + 1, 5), " DOCS");
}

TEST_F(ListTest, OpeningEntriesWithKeysAndDoubleClick) {
  dirs().setFocus();
  // The highlight starts on WORK, index 1, so one step down reaches SUB1, which Enter then opens.
  h.user.press(Key::kDown);
  EXPECT_EQ(dirs().path(), "C:\\WORK") << "moving the highlight opens nothing";
  h.user.press(Key::kEnter);
  EXPECT_EQ(dirs().path(), "C:\\WORK\\SUB1");
  const auto r = dirs().screenRect();
  // Drops the change raised by Enter, so the single event expected at the end can come from the
  // double click alone.
  h.trace.clear();
  h.user.click(r.top + 1, r.left + 2);  // "C:\" highlighted only
  EXPECT_EQ(dirs().path(), "C:\\WORK\\SUB1");
  EXPECT_EQ(dirs().listIndex(), 0);
  h.user.doubleClick(r.top + 1, r.left + 2);
  EXPECT_EQ(dirs().path(), "C:\\");
  EXPECT_EQ(h.trace, std::vector<std::string>{"dir change"});
}

TEST_F(ListTest, FilePathPatternAndRefresh) {
  int listings = h.disk.directoryReads();
  files().setPath("..\\DOCS");
  EXPECT_EQ(files().path(), "C:\\DOCS");
  EXPECT_EQ(items(files()), std::vector<std::string>{"README.TXT"});
  EXPECT_EQ(conditionOf([&] { files().setPath("MISSING"); }), 76);
  EXPECT_EQ(files().path(), "C:\\DOCS");
  files().setPath("\\WORK");
  // Counted after the path is set, so the differences below belong to the pattern assignments.
  listings = h.disk.directoryReads();

  files().setPattern("*.txt");
  EXPECT_EQ(files().pattern(), "*.TXT");
  EXPECT_EQ(items(files()), (std::vector<std::string>{"A.TXT", "C.TXT"}));
  EXPECT_EQ(h.disk.directoryReads(), listings + 1);
  files().setPattern(" *.TXT");  // the same once cleaned: no re-read
  EXPECT_EQ(h.disk.directoryReads(), listings + 1);
  // Several patterns are separated by semicolons. The result is one list in name order, not
  // grouped by pattern: A.TXT comes before B.DOC although *.DOC is named first.
  files().setPattern("*.DOC;*.TXT");
  EXPECT_EQ(items(files()), (std::vector<std::string>{"A.TXT", "B.DOC", "C.TXT"}));

  files().pick(2);
  h.trace.clear();
  h.disk.removeFile("C:\\WORK\\A.TXT");
  // A refresh keeps the selection by name, not by index: C.TXT was at 2 and is found again at 1
  // once A.TXT is gone. When the selected file itself disappears, the selection falls back to -1.
  files().refresh();
  EXPECT_EQ(items(files()), (std::vector<std::string>{"B.DOC", "C.TXT"}));
  EXPECT_EQ(files().item(files().listIndex()), "C.TXT");
  h.disk.removeFile("C:\\WORK\\C.TXT");
  files().refresh();
  EXPECT_EQ(files().listIndex(), -1);
  EXPECT_TRUE(h.trace.empty()) << "no event from assignments or refresh";
}

TEST_F(ListTest, PickingAFileRaisesClick) {
  files().setFocus();
  h.user.press(Key::kDown);  // the first file
  EXPECT_EQ(files().listIndex(), 0);
  h.user.press(Key::kUp);  // already at the top: nothing picked
  // Enter on the file already selected raises a click again. With the first Down and the mouse
  // click on C.TXT that makes the three events expected, while Up at the top adds none.
  h.user.press(Key::kEnter);
  const auto r = files().screenRect();
  h.user.click(r.top + 3, r.left + 2);
  EXPECT_EQ(files().item(files().listIndex()), "C.TXT");
  h.user.click(r.top + 6, r.left + 2);  // below the items: nothing
  EXPECT_EQ(h.trace, (std::vector<std::string>{"file click", "file click", "file click"}));
}

TEST_F(ListTest, DropDownOpensAndPicksWithKeysAndMouse) {
  drives().setFocus();
  h.user.press(Key::kEnter);
  ASSERT_TRUE(drives().isOpen());
  const auto r = drives().screenRect();
  // Below the closed field at r.top come the border, then C: at top + 2, D: at top + 3 and E: at
  // top + 4.
  EXPECT_EQ(h.user.row(r.top + 3, r.left + 1, 9), "D: [DATA]") << "drawn over the other lists";
  h.user.press(Key::kDown);
  // Escape drops the highlighted D: and keeps C:, without an event. The next opening therefore
  // starts from C: again, and one Down is enough to reach D:.
  h.user.press(Key::kEscape);
  EXPECT_FALSE(drives().isOpen());
  EXPECT_EQ(drives().drive(), "C:");
  h.user.altKey(Key::kDown);
  h.user.press(Key::kDown);
  h.user.press(Key::kEnter);
  EXPECT_EQ(drives().drive(), "D: [DATA]");
  h.user.click(r.top, r.left + 3);      // opens
  h.user.click(r.top + 4, r.left + 2);  // E:
  EXPECT_EQ(drives().drive(), "E:");
  h.user.click(r.top, r.left + 3);
  h.user.press(Key::kTab);  // closes and moves on
  EXPECT_FALSE(drives().isOpen());
  EXPECT_TRUE(dirs().hasFocus());
  // Two events for the two drives chosen, D: by key and E: by mouse. Leaving by Escape or by Tab
  // adds none.
  EXPECT_EQ(h.trace, (std::vector<std::string>{"drive change", "drive change"}));
}

}  // namespace
