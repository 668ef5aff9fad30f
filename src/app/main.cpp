#include <cstdio>
#include <string>

#include "app/host_disk.h"
#include "app/run.h"
#include "platform/terminal/ncurses_backend.h"

int main() {
  std::string why;
  auto terminal = fp::terminal::NcursesBackend::open(why);
  if (!terminal) {
    std::fprintf(stderr, "filepurge: %s\n", why.c_str());
    return 1;
  }
  fp::app::HostDisk disk;
  return fp::app::runFilepurge(*terminal, disk.lists, disk.files);
}
