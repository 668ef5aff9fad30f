/*
 * Turns the kernel's mount table into the list of drives and answers questions about a drive's
 * open root. drives() reads the table as text, and drivesFromMountInfo keeps "/" and the mount
 * points that isDriveMountPoint accepts, asking a DeviceFacts for what the table does not say:
 * removable or not, label, user folder. The mount ID stored for a drive below "/" is the number
 * that mountOf reads from an open directory, so a caller can compare the two. No answer is kept
 * between calls; the host is read again each time.
 */
#include "platform/drives/mount_drive_source.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/drives/udev_links.h"
#include "platform/drives/volume_label.h"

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
    // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. The first digit stops at 3 because \377 is
    // already 255, the most a byte holds. A backslash with fewer than three characters after it is
    // copied as it stands.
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

// How many levels a mount point lies under `prefix` ("/media/"), and its first level there;
// 0 when it does not lie under it.
struct Under {
  int depth = 0;
  std::string_view first;
};
Under under(std::string_view point, std::string_view prefix) {
  // With the prefix "/media/", "/media/ann/STICK" leaves "ann/STICK": one slash, so depth 2, and
  // first is "ann". The view in first points into the caller's text and must not outlive it.
  if (!point.starts_with(prefix)) return {};
  auto rest = point.substr(prefix.size());
  if (rest.empty() || rest.back() == '/') return {};
  return {static_cast<int>(std::count(rest.begin(), rest.end(), '/')) + 1,
          rest.substr(0, rest.find('/'))};
}

// Whether a mount point is one that becomes a drive letter: one level under /media or /mnt,
// two where the first level is a user's folder (as desktops mount removable media there), two
// under /run/media.
bool isDriveMountPoint(std::string_view point, DeviceFacts& facts) {
  if (under(point, "/run/media/").depth == 2) return true;
  for (std::string_view prefix : {"/media/", "/mnt/"}) {
    const Under found = under(point, prefix);
    if (found.depth == 1) return true;
    // The user database is asked only at depth 2, where the name decides.
    if (found.depth == 2 && facts.isUser(std::string(found.first))) return true;
  }
  return false;
}

template <std::size_t N>
bool among(std::string_view type, const std::string_view (&types)[N]) {
  return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

}  // namespace

bool SysfsDeviceFacts::removable(const std::string& source) {
  if (!source.starts_with("/dev/")) return false;
  char resolved[PATH_MAX];
  // Sysfs knows devices by their kernel names, so a link under /dev has to be followed to its
  // target first.
  if (::realpath(source.c_str(), resolved) == nullptr) return false;
  std::string name = std::string(resolved).substr(std::string_view(resolved).rfind('/') + 1);
  if (name.starts_with("sr")) return true;  // optical
  // A partition has no removable file of its own. Its sysfs entry is a link into its disk's
  // directory, so ".." from sdb1 reaches the file of sdb. The first file that yields a number
  // decides.
  for (const std::string& file :
       {"/sys/class/block/" + name + "/removable", "/sys/class/block/" + name + "/../removable"}) {
    std::ifstream in(file);
    int flag = 0;
    if (in >> flag) return flag == 1;
  }
  return false;
}

std::string SysfsDeviceFacts::label(const std::string& source) {
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return {};
  // udev's link where udev runs; else the file system's own superblock.
  if (std::string linked = udevLinkName("/dev/disk/by-label", st.st_rdev); !linked.empty())
    return linked;
  return probedVolumeLabel(source);
}

bool SysfsDeviceFacts::isUser(const std::string& name) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  // A name that is not found also returns 0, so only the found pointer tells a user from none. An
  // error counts as no user.
  return ::getpwnam_r(name.c_str(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr;
}

std::vector<DriveSpec> drivesFromMountInfo(std::string_view mountInfo, DeviceFacts& facts) {
  // Kept apart from the others, so that the list has a system drive even when the text is empty.
  DriveSpec system{"/", DriveKind::fixed, {}};
  std::vector<DriveSpec> found;
  std::istringstream lines{std::string(mountInfo)};
  for (std::string line; std::getline(lines, line);) {
    // id parent major:minor root mount-point options [optional fields] - type source options
    std::istringstream fields(line);
    std::string id, parent, numbers, root, point, field, type, source;
    fields >> id >> parent >> numbers >> root >> point;
    // The number of optional fields varies from line to line; the lone "-" marks where they end.
    while (fields >> field && field != "-") {
    }
    fields >> type >> source;
    // Decoded only after the line is split, since a decoded blank would break a path into two
    // fields.
    point = unescapeOctal(point);
    source = unescapeOctal(source);
    // A line that is cut short or lacks the "-" leaves the type empty and is passed over.
    if (type.empty()) continue;
    if (point == "/") {
      system.label = among(type, kNetworkTypes) ? source : facts.label(source);
      continue;
    }
    if (!isDriveMountPoint(point, facts)) continue;
    DriveSpec spec{point, DriveKind::fixed, {}, std::strtoull(id.c_str(), nullptr, 10)};
    // Network types are tested first, so their sources are never looked up as devices. A removable
    // drive gets no label.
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
  // Byte order of the path makes the result independent of the order of mounting. The system drive
  // goes in front afterwards, as the first drive takes C:.
  std::sort(found.begin(), found.end(),
            [](const DriveSpec& a, const DriveSpec& b) { return a.root < b.root; });
  found.insert(found.begin(), std::move(system));
  return found;
}

std::vector<DriveSpec> MountDriveSource::drives() {
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  // If the file cannot be opened the text stays empty, and the system drive alone is returned.
  text << in.rdbuf();
  return drivesFromMountInfo(text.str(), facts_);
}

std::string MountDriveSource::workingDirectory() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

std::optional<std::uint64_t> MountDriveSource::mountOf(Fd directory) {
  struct statx st {};
  // An empty path with AT_EMPTY_PATH asks about the descriptor itself. A kernel that does not know
  // the mount ID still succeeds but leaves its bit out of stx_mask, so both are checked.
  if (::statx(directory, "", AT_EMPTY_PATH, STATX_MNT_ID, &st) == 0 &&
      (st.stx_mask & STATX_MNT_ID) != 0) {
    return st.stx_mnt_id;
  }
  std::ifstream in("/proc/self/fdinfo/" + std::to_string(directory));
  for (std::string key; in >> key;) {
    std::uint64_t value = 0;
    if (key == "mnt_id:" && in >> value) return value;
  }
  return std::nullopt;
}

MediumId MountDriveSource::medium(Fd root, const FileIdentity& identity) {
  return media_.medium(root, identity.device);
}

}  // namespace fp::disk
