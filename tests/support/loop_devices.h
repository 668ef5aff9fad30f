#pragma once
// File-system images on loop devices, for the tests that run as root: a command's success and
// output, an image made by mkfs, mounted through a loop device, and loop devices attached for
// one test and detached at its end.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fp::testing {

// Runs a shell command quietly; true when it succeeded. The commands are the tests' own (mkfs,
// losetup, mount) on their own temporary paths, so the shell is wanted here.
inline bool runQuietly(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;  // NOLINT(cert-env33-c)
}

// What a shell command prints, without its trailing blanks and line ends.
inline std::string outputOf(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {  // NOLINT(cert-env33-c): as runQuietly
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    ::pclose(pipe);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Whether a command (mkfs.xfs, losetup) is installed.
inline bool haveCommand(const std::string& name) {
  return runQuietly("command -v " + name);
}

// An image of `size` (as truncate takes it) made by `mkfs` (the command before the image's
// path, such as "mkfs.ext4 -q -F"); false when the tool is missing or fails.
inline bool makeImage(const std::string& image, const std::string& size, const std::string& mkfs) {
  return haveCommand(mkfs.substr(0, mkfs.find(' '))) &&
         runQuietly("truncate -s " + size + " " + image) && runQuietly(mkfs + " " + image);
}

// Mounts an image through a loop device of its own, which goes when the mount does; `options`
// are mount(8)'s further options ("data=journal").
inline bool mountImage(const std::string& image, const std::string& point,
                       const std::string& options = "") {
  return runQuietly("mount -o loop" + (options.empty() ? "" : "," + options) + " " + image + " " +
                    point);
}

// Loop devices attached for one test, detached at its end.
class LoopDevices {
 public:
  LoopDevices() = default;
  LoopDevices(const LoopDevices&) = delete;
  LoopDevices& operator=(const LoopDevices&) = delete;
  ~LoopDevices() {
    for (const auto& device : attached_) runQuietly("losetup -d " + device);
  }

  // The device an image is attached to now; empty when none can be.
  std::string attach(const std::string& image) {
    std::string device = outputOf("losetup --find --show " + image + " 2>/dev/null");
    if (!device.empty()) attached_.push_back(device);
    return device;
  }

 private:
  std::vector<std::string> attached_;
};

}  // namespace fp::testing
