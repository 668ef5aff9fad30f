#pragma once
// What a forensic examiner looks for on a raw image after a wipe: content made of numbered
// lines that each carry a mark, written durably, and where on the image a mark is still found.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fp::testing {

// Numbered lines, each with its mark, up to `size` bytes.
inline std::string markedContent(const char* mark, std::size_t size) {
  std::string text;
  char line[64];
  for (int i = 0; text.size() < size; ++i) {
    std::snprintf(line, sizeof line, "%s%06d\n", mark, i);
    text += line;
  }
  text.resize(size);
  return text;
}

inline bool writeDurably(const std::filesystem::path& file, const std::string& content) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool ok =
      ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
      ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

// Where on the raw image the mark is found: the offsets, at most a few.
inline std::vector<std::size_t> findOnImage(const std::filesystem::path& image, const char* mark) {
  std::vector<std::size_t> found;
  const int fd = ::open(image.c_str(), O_RDONLY);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return {0};
  const auto size = static_cast<std::size_t>(st.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return {0};
  const char* bytes = static_cast<const char*>(map);
  const std::size_t length = std::strlen(mark);
  for (std::size_t at = 0; at < size && found.size() < 3;) {
    const void* hit = ::memmem(bytes + at, size - at, mark, length);
    if (hit == nullptr) break;
    found.push_back(static_cast<std::size_t>(static_cast<const char*>(hit) - bytes));
    at = found.back() + 1;
  }
  ::munmap(map, size);
  return found;
}

}  // namespace fp::testing
