#pragma once
// For a test whose program may reach any file of the machine (the lists walk the whole file
// system, so a fuzz can pick any file and wipe it): this process, and the program it starts,
// in a mount namespace of its own where every file system is read-only, with a tmpfs of the
// test's own as the only place that can be written. As root, or as a user where the kernel
// gives user namespaces.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/private_mounts.h"

namespace fp::e2e {

namespace sealing {

struct Mount {
  std::string point;
  std::string options;  // the mount's own (ro or rw first)
  std::string type;
};

// A field of mountinfo, with its octal escapes (\040 for a blank) undone.
inline std::string unescaped(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

inline std::vector<Mount> mounts() {
  std::vector<Mount> out;
  std::ifstream info("/proc/self/mountinfo");
  for (std::string line; std::getline(info, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point, options, field;
    fields >> id >> parent >> device >> root >> point >> options;
    while (fields >> field && field != "-") {
    }
    std::string type;
    fields >> type;
    out.push_back({unescaped(point), options, type});
  }
  return out;
}

inline unsigned long keptFlags(const std::string& point) {
  struct statvfs facts {};
  if (::statvfs(point.c_str(), &facts) != 0) return 0;
  unsigned long flags = 0;
  if (facts.f_flag & ST_NOSUID) flags |= MS_NOSUID;
  if (facts.f_flag & ST_NODEV) flags |= MS_NODEV;
  if (facts.f_flag & ST_NOEXEC) flags |= MS_NOEXEC;
  if (facts.f_flag & ST_NOATIME) flags |= MS_NOATIME;
  if (facts.f_flag & ST_NODIRATIME) flags |= MS_NODIRATIME;
  if (facts.f_flag & ST_RELATIME) flags |= MS_RELATIME;
  return flags;
}

}  // namespace sealing

// The machine sealed for this process: every file system read-only but a tmpfs on a
// directory of its own (in /tmp), which goes again with the seal.
class SealedMachine {
 public:
  SealedMachine() {
    char pattern[] = "/tmp/fp-sealed-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
      whyNot_ = "skip: no directory for the writable place";
      return;
    }
    writable_ = pattern;
    // Opened on the machine's own /tmp, which stays writable through it: the way to take the
    // directory away again once the seal is off.
    tmp_ = ::open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    whyNot_ = seal();
  }
  ~SealedMachine() {
    if (mounted_) ::umount2(writable_.c_str(), MNT_DETACH);
    if (tmp_ >= 0) {
      ::unlinkat(tmp_, writable_.filename().c_str(), AT_REMOVEDIR);
      ::close(tmp_);
    }
  }
  SealedMachine(const SealedMachine&) = delete;
  SealedMachine& operator=(const SealedMachine&) = delete;

  // Empty once sealed, else why not (a reason to skip).
  const std::string& whyNot() const { return whyNot_; }
  const std::filesystem::path& writable() const { return writable_; }

 private:
  std::string seal() {
    if (tmp_ < 0) return "skip: /tmp cannot be opened";
    if (::geteuid() == 0) testing::sayRunsAsRoot("a machine sealed in a private mount namespace");
    if (std::string why = testing::unshareMounts(); !why.empty()) return why;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return "skip: mounts cannot be made private here";
    // The terminals' file system holds device nodes only, and new terminals need it writable.
    for (const sealing::Mount& m : sealing::mounts())
      if (m.type != "devpts")
        ::mount(nullptr, m.point.c_str(), nullptr,
                MS_REMOUNT | MS_BIND | MS_RDONLY | sealing::keptFlags(m.point), nullptr);
    // Where file systems are stacked on one place, only the last one mounted can be reached.
    const std::vector<sealing::Mount> all = sealing::mounts();
    for (std::size_t i = 0; i < all.size(); ++i) {
      const bool covered =
          std::any_of(all.begin() + static_cast<std::ptrdiff_t>(i) + 1, all.end(),
                      [&](const sealing::Mount& m) { return m.point == all[i].point; });
      if (!covered && all[i].type != "devpts" && !all[i].options.starts_with("ro"))
        return "skip: " + all[i].point + " cannot be made read-only here";
    }
    mounted_ = testing::mountTmpfs(writable_.string(), "size=64m,mode=0700");
    return mounted_ ? "" : "skip: no tmpfs can be mounted here";
  }

  std::filesystem::path writable_;
  int tmp_ = -1;
  bool mounted_ = false;
  std::string whyNot_;
};

}  // namespace fp::e2e
