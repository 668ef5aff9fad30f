#pragma once
// Drives of the test's own for the real program: as root, in a mount namespace of its own, a
// tmpfs over /media and one tmpfs drive per name under it, which the program lists from D: on.

#include <sys/mount.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "e2e/own_mounts.h"

namespace fp::e2e {

// Mounts of this process and the program it starts only: a tmpfs over /media and one tmpfs
// drive per name under it.
class MediaDrives {
 public:
  std::string prepare(std::initializer_list<const char*> names) {
    if (std::string why = takeOwnMounts(); !why.empty()) return why;
    if (const std::string others = otherDriveMounts(); !others.empty())
      return "this machine has drives of its own that take letters: " + others;
    if (!testing::mountTmpfs("/media", "size=1m")) return "no tmpfs over /media";
    media_ = true;
    for (const char* name : names) {
      if (!mount(name)) return std::string("no tmpfs drive at /media/") + name;
    }
    return {};
  }
  bool mount(const std::string& name) {
    const std::string point = "/media/" + name;
    std::filesystem::create_directory(point);
    if (!testing::mountTmpfs(point, "size=1m")) return false;
    std::ofstream(point + "/FILE.TXT") << "on " << name;
    return true;
  }
  bool unmount(const std::string& name) {
    return ::umount2(("/media/" + name).c_str(), MNT_DETACH) == 0;
  }
  ~MediaDrives() {
    if (media_) ::umount2("/media", MNT_DETACH);
  }

 private:
  // Mounts that the program may list as drives besides the test's.
  static std::string otherDriveMounts() {
    std::ifstream in("/proc/self/mountinfo");
    std::string found;
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      std::string id, parent, numbers, root, point;
      fields >> id >> parent >> numbers >> root >> point;
      for (const std::string prefix : {"/media/", "/mnt/", "/run/media/"}) {
        // One or two levels down: a drive, or one in a user's folder.
        if (point.starts_with(prefix) &&
            std::count(point.begin() + static_cast<std::ptrdiff_t>(prefix.size()), point.end(),
                       '/') <= 1)
          found += point + " ";
      }
    }
    return found;
  }
  bool media_ = false;
};

}  // namespace fp::e2e
