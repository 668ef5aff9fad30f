/*
 * Answers the list controls' questions from a few maps and a set, with no real disk behind them. A
 * test first fills it through the add methods; the overrides then look up the same entries.
 * Directory paths are the shared key: they carry no closing backslash except at a root such as
 * C:\, and adding, forming, and reading paths all rely on that form. A reading is a copy handed to
 * the caller, while the other answers follow the live state.
 */
#pragma once
// A disk in memory, as the list controls see it: drives with their values and current
// directories, directories and files by full path (with their attributes), and drives that
// fail with a condition. It
// forms list paths by the list controls' rules and counts the directories it is asked to read.

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "conditions/condition.h"
#include "platform/forms/list_source.h"

namespace fp::testing {

class FakeListServices : public forms::ListSource {
 public:
  // A drive by its value ("C:", "D: [DATA]") with its current directory; the root exists.
  void addDrive(std::string value, const std::string& currentDirectory) {
    // The letter is taken before the value is moved into the map, as a moved-from string need not
    // hold it any more.
    const char letter = value[0];
    drives_[letter] = {std::move(value), currentDirectory};
    addDirectory(std::string(1, letter) + ":\\");
    addDirectory(currentDirectory);
  }
  // A directory by its full path, with every directory above it.
  void addDirectory(const std::string& path) {
    // Index 3 is the first place after "C:\". For C:\A\B the loop stores C:\A at index 4 and
    // C:\A\B at the end; the root itself is stored only when the path is just C:\, which is why
    // addDrive adds it separately.
    for (std::size_t i = 3; i <= path.size(); ++i)
      if (i == path.size() || path[i] == '\\')
        directories_.insert(path.substr(0, std::max<std::size_t>(i, 3)));
  }
  // Only this entry goes: directories below it and files recorded in it stay in their maps.
  void removeDirectory(const std::string& path) { directories_.erase(path); }
  void addFile(const std::string& path, forms::FileAttributes attributes = {}) {
    const std::size_t slash = path.rfind('\\');
    std::string dir = path.substr(0, slash == 2 ? 3 : slash);
    addDirectory(dir);
    files_[dir][path.substr(slash + 1)] = attributes;
  }
  void removeFile(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    files_[path.substr(0, slash == 2 ? 3 : slash)].erase(path.substr(slash + 1));
  }
  // Every later read of the drive raises the condition (0: reads succeed again).
  void failDrive(char letter, ConditionNumber number) { failures_[letter] = number; }
  void setCurrentDrive(char letter) { current_ = letter; }
  int directoryReads() const { return directoryReads_; }
  int driveEnumerations() const { return driveEnumerations_; }

  std::vector<std::string> driveValues() override {
    ++driveEnumerations_;
    std::vector<std::string> values;
    // The map is ordered by letter, so the values come in drive order whatever order they were
    // added in.
    for (const auto& [letter, drive] : drives_) values.push_back(drive.value);
    return values;
  }
  char currentDrive() override { return current_; }
  bool hasDrive(char letter) override { return drives_.contains(letter); }
  std::string currentDirectory(char letter) override {
    // Checked first, because the lookup below would otherwise add an empty drive to the map.
    if (!drives_.contains(letter)) raise(68);
    return drives_[letter].current;
  }

  std::string formListPath(std::string_view cleaned, std::string_view listPath) override {
    // The list's own drive applies unless the typed text names another; an empty list path stands
    // for the current drive.
    char drive = listPath.empty() ? current_ : listPath[0];
    std::string_view rest = cleaned;
    if (cleaned.size() >= 2 && cleaned[1] == ':') {
      drive = cleaned[0];
      rest = cleaned.substr(2);
    }
    if (!drives_.contains(drive)) raise(76);
    failIfFailing(drive);
    std::vector<std::string> parts;
    // A relative path starts from the list's path on the same drive, but from the drive's own
    // current directory on another. With the list at C:\A\X, "..\B" becomes C:\A\B, while "D:B" is
    // looked up below the current directory of D:.
    if (rest.empty() || rest[0] != '\\') {
      const std::string base = drive == (listPath.empty() ? current_ : listPath[0])
                                   ? std::string(listPath)
                                   : drives_[drive].current;
      split(std::string_view(base).substr(3), parts);
    }
    split(rest, parts);
    std::string path = std::string(1, drive) + ":\\";
    for (std::size_t i = 0; i < parts.size(); ++i) path += (i ? "\\" : "") + parts[i];
    // The parts are only text until here; a path that was never added, or was removed, raises the
    // condition.
    if (!directories_.contains(path)) raise(76);
    return path;
  }

  std::string joinPath(std::string_view path, std::string_view name) override {
    std::string joined(path);
    if (joined.empty() || joined.back() != '\\') joined += '\\';
    return joined += name;
  }

  // What the directory holds now; it stays so whatever is added or removed later.
  std::unique_ptr<forms::DirectoryListing> read(std::string_view path,
                                                const forms::ReadingWatch&) override {
    // Counted before the failure check, so a read that fails counts too.
    ++directoryReads_;
    failIfFailing(path[0]);
    auto listing = std::make_unique<Listing>();
    listing->subdirectories_ = subdirectories(path);
    // A directory without files may have no entry, and find avoids creating one.
    if (const auto it = files_.find(std::string(path)); it != files_.end())
      listing->files_ = it->second;
    return listing;
  }

 private:
  struct Drive {
    std::string value;
    std::string current;
  };

  struct Listing : forms::DirectoryListing {
    std::vector<std::string> subdirectories() const override { return subdirectories_; }
    std::vector<std::string> files(std::string_view pattern,
                                   const forms::ShownFiles& shown) const override {
      // Filtering happens on the copy, so one reading can serve several patterns and attribute
      // choices without a further read.
      std::vector<std::string> names;
      for (const auto& [name, attributes] : files_)
        if (matchesAny(name, pattern) && shown.lists(attributes)) names.push_back(name);
      return names;
    }
    std::vector<std::string> subdirectories_;
    std::map<std::string, forms::FileAttributes> files_;
  };

  std::vector<std::string> subdirectories(std::string_view path) const {
    const std::string prefix = path.back() == '\\' ? std::string(path) : std::string(path) + '\\';
    std::vector<std::string> names;
    // Keeps direct children only: for C:\A, the entry C:\A\B gives B, C:\A\B\C has a further
    // backslash, and C:\AB lacks the prefix.
    for (const std::string& dir : directories_)
      if (dir.size() > prefix.size() && dir.starts_with(prefix) &&
          dir.find('\\', prefix.size()) == std::string::npos)
        names.push_back(dir.substr(prefix.size()));
    return names;
  }

  void failIfFailing(char letter) {
    const auto it = failures_.find(letter);
    if (it != failures_.end() && it->second != 0) raise(it->second);
  }

  static void split(std::string_view text, std::vector<std::string>& parts) {
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('\\', start);
      if (end == std::string_view::npos) end = text.size();
      const std::string part(text.substr(start, end - start));
      if (part == "..") {
        // The parts may already hold the base directory, so ".." climbs out of it too; climbing
        // above the root is an error.
        if (parts.empty()) raise(76);
        parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      start = end + 1;
    }
  }

  static bool matches(std::string_view name, std::string_view pattern) {
    if (pattern == "*.*") return true;
    if (pattern.empty()) return name.empty();
    if (pattern[0] == '*') {
      // The star tries each tail of the name, the empty one included: "*.TXT" fits A.TXT once it
      // has swallowed the A.
      for (std::size_t i = 0; i <= name.size(); ++i)
        if (matches(name.substr(i), pattern.substr(1))) return true;
      return false;
    }
    if (name.empty()) return false;
    return (pattern[0] == '?' || pattern[0] == name[0]) &&
           matches(name.substr(1), pattern.substr(1));
  }
  // Patterns are separated by semicolons, as in "*.TXT;*.BAK", and one match is enough. Spaces
  // around them are not trimmed.
  static bool matchesAny(std::string_view name, std::string_view patterns) {
    std::size_t start = 0;
    while (start <= patterns.size()) {
      std::size_t end = patterns.find(';', start);
      if (end == std::string_view::npos) end = patterns.size();
      if (matches(name, patterns.substr(start, end - start))) return true;
      start = end + 1;
    }
    return false;
  }

  std::map<char, Drive> drives_;
  std::set<std::string> directories_;
  std::map<std::string, std::map<std::string, forms::FileAttributes>> files_;
  std::map<char, ConditionNumber> failures_;
  char current_ = 'C';
  int directoryReads_ = 0;
  int driveEnumerations_ = 0;
};

}  // namespace fp::testing
