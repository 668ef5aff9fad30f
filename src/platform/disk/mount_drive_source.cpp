/*
 * Turns the kernel's mount list into drives: "/" first, then the accepted mount points sorted by
 * path. drivesFromMountInfo does the parsing and asks a DeviceFacts about each device, so it works
 * on a text from elsewhere too. SysfsDeviceFacts answers from /sys and /dev/disk/by-label, and
 * MountDriveSource supplies the live /proc text.
 */
#include "platform/disk/mount_drive_source.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>

namespace fp::disk {
namespace {

constexpr std::string_view kNetworkTypes[] = {
    "nfs", "nfs4", "cifs",      "smb3",           "smbfs", "fuse.sshfs",  "sshfs", "9p",
    "afs", "ceph", "glusterfs", "fuse.glusterfs", "davfs", "fuse.davfs2", "ncpfs"};
constexpr std::string_view kOpticalTypes[] = {"iso9660", "udf"};

// mountinfo writes blanks, tabs, newlines and backslashes in a path as \ooo.
std::string unescapeOctal(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A first digit of at most 3 keeps the value within a byte: \040 gives 0 * 64 + 4 * 8 + 0 =
    // 32, a blank.
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
      out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                               (text[i + 3] - '0'));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// /dev/disk/by-label writes unsafe characters of a label as \xHH.
std::string unescapeHex(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits are checked first because std::stoi throws on text that is no number. \x20
    // becomes a blank; anything else is copied as it stands.
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Whether a mount point is one that becomes a drive letter.
bool isDriveMountPoint(std::string_view point) {
  // Counts the path components below the prefix, or gives -1 if there are none: "/media/usb" gives
  // 1 and is accepted, "/media/a/b" gives 2 and is not.
  auto depthUnder = [&](std::string_view prefix) -> int {
    if (!point.starts_with(prefix)) return -1;
    auto rest = point.substr(prefix.size());
    if (rest.empty() || rest.back() == '/') return -1;
    return static_cast<int>(std::count(rest.begin(), rest.end(), '/')) + 1;
  };
  return depthUnder("/media/") == 1 || depthUnder("/mnt/") == 1 || depthUnder("/run/media/") == 2;
}

template <std::size_t N>
bool among(std::string_view type, const std::string_view (&types)[N]) {
  return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

}  // namespace

bool SysfsDeviceFacts::removable(const std::string& source) {
  if (!source.starts_with("/dev/")) return false;
  char resolved[PATH_MAX];
  // Follows links such as those under /dev/mapper, since /sys/class/block goes by the kernel's own
  // device name.
  if (::realpath(source.c_str(), resolved) == nullptr) return false;
  std::string name = std::string(resolved).substr(std::string_view(resolved).rfind('/') + 1);
  if (name.starts_with("sr")) return true;  // optical
  // A partition has no removable file of its own. Its /sys/class/block entry is a link into the
  // directory of the whole disk, so ".." leads from sdb1 to sdb, whose flag counts.
  for (const std::string& file :
       {"/sys/class/block/" + name + "/removable", "/sys/class/block/" + name + "/../removable"}) {
    std::ifstream in(file);
    int flag = 0;
    if (in >> flag) return flag == 1;
  }
  return false;
}

std::string SysfsDeviceFacts::label(const std::string& source) {
  char device[PATH_MAX];
  if (::realpath(source.c_str(), device) == nullptr) return {};
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir("/dev/disk/by-label"), &::closedir);
  if (!dir) return {};
  while (const dirent* entry = ::readdir(dir.get())) {
    if (entry->d_name[0] == '.') continue;
    char target[PATH_MAX];
    const std::string link = std::string("/dev/disk/by-label/") + entry->d_name;
    // Both sides are fully resolved, so the source may itself be a link to the device.
    if (::realpath(link.c_str(), target) != nullptr && std::string_view(target) == device) {
      return unescapeHex(entry->d_name);
    }
  }
  return {};
}

std::vector<DriveSpec> drivesFromMountInfo(std::string_view mountInfo, DeviceFacts& facts) {
  // Made before any line is read, so there is a drive for "/" even when the text is empty.
  DriveSpec system{"/", DriveKind::fixed, {}};
  std::vector<DriveSpec> found;
  std::istringstream lines{std::string(mountInfo)};
  for (std::string line; std::getline(lines, line);) {
    // id parent major:minor root mount-point options [optional fields] - type source options
    std::istringstream fields(line);
    std::string id, parent, numbers, root, point, field, type, source;
    fields >> id >> parent >> numbers >> root >> point;
    // The number of optional fields varies, from none upwards; only the "-" marks their end.
    while (fields >> field && field != "-") {
    }
    fields >> type >> source;
    // Unescaping must wait until the line is split, or a blank in a path would cut the field in
    // two.
    point = unescapeOctal(point);
    source = unescapeOctal(source);
    // A line that ends early leaves type empty, as the strings are new for each line.
    if (type.empty()) continue;
    if (point == "/") {
      // The kind stays fixed even for a network root; only the label differs. A later mount on "/"
      // overwrites the label of an earlier one.
      system.label = among(type, kNetworkTypes) ? source : facts.label(source);
      continue;
    }
    if (!isDriveMountPoint(point)) continue;
    DriveSpec spec{point, DriveKind::fixed, {}};
    if (among(type, kNetworkTypes)) {
      spec.kind = DriveKind::network;
      spec.label = source;
    } else if (among(type, kOpticalTypes) || facts.removable(source)) {
      spec.kind = DriveKind::removable;
    } else {
      spec.label = facts.label(source);
    }
    // A mount point mounted over again shows its last mount only.
    std::erase_if(found, [&](const DriveSpec& d) { return d.root == spec.root; });
    found.push_back(std::move(spec));
  }
  // Sorting makes the order independent of the order of mounting, but a new mount point still
  // shifts the drives that sort after it.
  std::sort(found.begin(), found.end(),
            [](const DriveSpec& a, const DriveSpec& b) { return a.root < b.root; });
  // Inserted after the sort so that it stays first and becomes C:.
  found.insert(found.begin(), std::move(system));
  return found;
}

std::vector<DriveSpec> MountDriveSource::drives() {
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  // If the file cannot be read the text is empty, and the result is the "/" drive alone.
  text << in.rdbuf();
  return drivesFromMountInfo(text.str(), facts_);
}

std::string MountDriveSource::workingDirectory() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

}  // namespace fp::disk
