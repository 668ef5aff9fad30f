#include "platform/dos/dos_path.h"

#include <gtest/gtest.h>

namespace fp::disk {
namespace {

TEST(DosPath, OneBackslashBetweenDirectoryAndName) {
  struct Case {
    const char* directory;
    const char* name;
    const char* path;
  };
  const Case cases[] = {
      {"C:\\", "README.TXT", "C:\\README.TXT"},
      {"C:\\DOCS", "README.TXT", "C:\\DOCS\\README.TXT"},
      {"C:\\DOCS\\OLD", "A", "C:\\DOCS\\OLD\\A"},
      // No current item: the directory and a backslash, the root alone at a root.
      {"C:\\DOCS", "", "C:\\DOCS\\"},
      {"C:\\", "", "C:\\"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(joinDosPath(c.directory, c.name), c.path) << c.directory << " + " << c.name;
}

}  // namespace
}  // namespace fp::disk
