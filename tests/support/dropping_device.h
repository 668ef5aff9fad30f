#pragma once
// A disk that reports its writes done and keeps none of them once armed, as a failing stick or
// a device behind a faulty controller does. It is a file-system image on a loop device whose
// backing file lies on the tests' own FUSE file system (test_fuse_fs.h), which serves it with
// no cache above it: what the device holds is what that file system kept, and once armed it
// keeps no write from then on, while the file system on the device (and its page cache) goes
// on as if all were well. Root only, in a private mount namespace (private_mounts.h).
//
//   DroppingDevice device(tmp.str());          // ext4, mounted on tmp/disk
//   if (!device.why().empty()) return device.why();
//   ... write a file and sync it: the device keeps it ...
//   device.arm();                               // from now on it keeps nothing written

#include <sys/mount.h>

#include <string>

#include "support/loop_devices.h"
#include "support/test_fuse_fs.h"

namespace fp::testing {

class DroppingDevice {
 public:
  // Makes an image of `size` with `mkfs` (the command before the image's path) in `work`, and
  // mounts it on work/disk with mount(8)'s `options`.
  explicit DroppingDevice(const std::string& work, const std::string& mkfs = "mkfs.ext4 -q -F",
                          const std::string& size = "64M", const std::string& options = "")
      : fuse_(work + "/backing"), point_(work + "/disk") {
    if (!fuse_.why().empty()) {
      why_ = fuse_.why();
      return;
    }
    const std::string image = fuse_.point() + "/device.img";
    if (!haveCommand(mkfs.substr(0, mkfs.find(' ')))) {
      why_ = "skip: " + mkfs.substr(0, mkfs.find(' ')) + " is missing";
      return;
    }
    std::error_code ignored;
    std::filesystem::create_directories(point_, ignored);
    if (!runQuietly("truncate -s " + size + " " + image) || !runQuietly(mkfs + " " + image)) {
      why_ = "cannot make the image on the FUSE file system";
      return;
    }
    if (!mountImage(image, point_, options)) {
      why_ = "skip: the kernel refuses to mount the image on a loop device";
      return;
    }
    mounted_ = true;
  }
  DroppingDevice(const DroppingDevice&) = delete;
  DroppingDevice& operator=(const DroppingDevice&) = delete;
  // Unmounts the file system (its loop device goes with it), then the FUSE one.
  ~DroppingDevice() {
    if (mounted_ && ::umount2(point_.c_str(), 0) != 0) ::umount2(point_.c_str(), MNT_DETACH);
  }

  // Empty once it is mounted; otherwise why not ("skip: ..." where this machine cannot).
  const std::string& why() const { return why_; }
  // Where the file system on the device is mounted.
  const std::string& point() const { return point_; }

  // From now on every write that reaches the device is answered as done and kept nowhere.
  bool arm() const { return fuse_.arm("drop-writes"); }
  // And from now on it keeps what is written again, as a stick that was only loose does.
  bool disarm() const { return fuse_.arm("calm"); }

 private:
  TestFuseFs fuse_;
  std::string point_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace fp::testing
