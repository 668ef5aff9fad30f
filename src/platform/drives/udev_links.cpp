/*
 * Finds the link for a device by going through a udev directory and comparing device numbers, then
 * decodes the link's name.
 */
#include "platform/drives/udev_links.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <memory>
#include <string_view>

namespace fp::disk {
namespace {

std::string unescapeHex(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "\x20" becomes the byte 32, a blank; a backslash without "x" and two hex digits after it is
    // copied unchanged.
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

}  // namespace

std::string udevLinkName(const std::string& directory, dev_t device) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), &::closedir);
  if (!dir) return {};
  while (const dirent* entry = ::readdir(dir.get())) {
    if (entry->d_name[0] == '.') continue;
    struct stat st {};
    // Flag 0 makes fstatat follow the link, so st describes the device it leads to. A dangling
    // link fails here and is skipped.
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, 0) == 0 && S_ISBLK(st.st_mode) &&
        st.st_rdev == device) {
      return unescapeHex(entry->d_name);
    }
  }
  return {};
}

}  // namespace fp::disk
