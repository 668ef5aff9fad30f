#pragma once
// Which files a file list shows by the attributes they carry, as the list's settings in the form
// description choose: hidden and system files only when those settings are on; of the rest,
// every one while normal files are shown, and otherwise only those that carry an attribute whose
// setting is on (archive, read-only, hidden, system). So normal files on lists read-only and
// archive files whatever their own settings, and normal files off leaves out the files that
// carry no attribute; with only system files on, the list shows system files alone.

namespace fp::forms {

// The attributes of one file.
struct FileAttributes {
  bool readOnly = false;
  bool hidden = false;
  bool system = false;
  bool archive = false;
};

struct ShownFiles {
  bool normal = true;
  bool archive = true;
  bool readOnly = true;
  bool hidden = false;
  bool system = false;

  bool lists(const FileAttributes& file) const;
  // Whether a file's read-only attribute can decide whether it is listed: only with normal
  // files off and read-only files on. A disk on which asking costs something asks only then.
  bool asksReadOnly() const { return !normal && readOnly; }
};

}  // namespace fp::forms
