#pragma once
// How the lists read directories through the toolkit's list source. A directory that several
// lists show after one assignment is read from the disk once: the lists of a form as it loads,
// and the directory list with the file list that its change handler points at the same path.
// A reading that takes long shows a box saying which directory is being read and how many
// entries it has given, like the wipe's progress box; it goes before the lists show what was
// read.

#include <memory>
#include <string>
#include <string_view>

#include "platform/forms/list_source.h"

namespace fp::forms {

class Toolkit;

class ListReader {
 public:
  ListReader(Toolkit& toolkit, ListSource& source) : toolkit_(toolkit), source_(source) {}
  ListReader(const ListReader&) = delete;
  ListReader& operator=(const ListReader&) = delete;

  // A directory's listing: read now, or, while a Together lives, the one read for the same
  // path since the outermost began.
  std::shared_ptr<const DirectoryListing> read(std::string_view path);

  // While one lives, what was read is kept for the lists that read the same directory after.
  class Together {
   public:
    explicit Together(ListReader& reader) : reader_(reader) { ++reader_.together_; }
    ~Together();
    Together(const Together&) = delete;
    Together& operator=(const Together&) = delete;

   private:
    ListReader& reader_;
  };

 private:
  Toolkit& toolkit_;
  ListSource& source_;
  int together_ = 0;
  std::string keptPath_;
  std::shared_ptr<const DirectoryListing> kept_;
};

}  // namespace fp::forms
