#include "selection/list_handlers.h"

#include <string>

#include "conditions/failure_handler.h"

namespace fp::selection {
namespace {

// The failure handling that the three list handlers share: the handler's steps run under its
// own failure handler; a condition that stops them is reported, then `afterReport` runs (still
// inside the failure handler, where a condition ends the program), and the handler resumes at
// its last step, which returns.
template <class Steps, class AfterReport>
void runReportingFailures(const Controls& c, Steps&& steps, AfterReport&& afterReport) {
  FailureHandler onFailure;
  if (auto number = onFailure.run(steps)) {
    onFailure.handle([&] {
      c.toolkit.reportCondition(*number);
      afterReport();
    });
    onFailure.resume();
  }
}

// The operating system's current drive and its current directory, as C:\WORK. The system never
// changes either, so this is where the program started.
std::string currentDriveAndDirectory(forms::ListSource& disk) {
  return disk.currentDirectory(disk.currentDrive());
}

}  // namespace

void drive1Change(const Controls& c) {
  runReportingFailures(
      c,
      [&] {
        c.selwipe.setText("");
        c.Dir1.setPath(c.Drive1.drive());
      },
      [&] {
        // Another drive than the one shown raises Drive1's change again, inside this call.
        c.Drive1.setDrive(currentDriveAndDirectory(c.toolkit.listSource()));
      });
}

void dir1Change(const Controls& c) {
  runReportingFailures(
      c,
      [&] {
        c.selwipe.setText("");
        c.File1.setPath(c.Dir1.path());
      },
      [] {});
}

void file1Click(const Controls& c) {
  runReportingFailures(
      c,
      [&] {
        // The directory that File1 listed the item from. It is Dir1's path except after a
        // failed change of Dir1, when File1 still shows the old directory's files: joining the
        // name to Dir1's path then would name a file the user never picked.
        c.selwipe.setText(c.File1.itemPath(c.File1.listIndex()));
      },
      [] {});
}

}  // namespace fp::selection
