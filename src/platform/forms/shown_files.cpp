#include "platform/forms/shown_files.h"

namespace fp::forms {

bool ShownFiles::lists(const FileAttributes& file) const {
  if ((file.hidden && !hidden) || (file.system && !system)) return false;
  // Past that gate a hidden or system file has its own setting on.
  return normal || file.hidden || file.system || (file.archive && archive) ||
         (file.readOnly && readOnly);
}

}  // namespace fp::forms
