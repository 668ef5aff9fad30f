#pragma once
// Plays file selection on a loaded Form1 the way the user does it, with the mouse, and loads
// Form1 over the real disk layer on temporary directories where a test needs real drives.
//
//   RealDiskForm r({{DriveKind::removable, ""}}, "home");   // C:\HOME current, D: removable
//   r.drives.write('C', "home/readme.txt");
//   r.form.start();
//   chooseDrive(r.form, 1);                                  // D:
//   openDirectoryAt(r.form, 0);                              // the root entry of Dir1

#include <string>
#include <vector>

#include "app/disk_list_source.h"
#include "app/form1_fixture.h"
#include "support/temp_drives.h"

namespace fp::testing {

// Opens Drive1's list with a click and clicks the drive at `index` in it.
inline void chooseDrive(Form1Fixture& f, int index) {
  const auto r = f.ui().Drive1.screenRect();
  f.user().click(r.top, r.left + 1);
  f.user().click(r.top + 2 + index, r.left + 1);
}

// A double click on the entry at `index` of Dir1 (the list scrolled to its top).
inline void openDirectoryAt(Form1Fixture& f, int index) {
  f.doubleClickOn(f.ui().Dir1, 1 + index);
}

// A click on the file at `index` of File1 (the list scrolled to its top).
inline void pickFileAt(Form1Fixture& f, int index) {
  f.clickOn(f.ui().File1, 1 + index);
}

// The names File1 lists, in its order.
inline std::vector<std::string> shownFiles(const forms::FileList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.listCount(); ++i) names.push_back(list.item(i));
  return names;
}

// Form1 over drives made of temporary directories: C: and the extras from D: on.
struct RealDiskForm {
  explicit RealDiskForm(const std::vector<disk::testing::TempDrives::Extra>& extras = {},
                        const std::string& workingDirectory = "")
      : drives(extras, workingDirectory) {}

  disk::testing::TempDrives drives;
  app::DiskListSource lists{drives.disk()};
  Form1Fixture form{lists};
};

}  // namespace fp::testing
