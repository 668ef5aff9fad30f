#pragma once
// What the wipe handlers reach: the toolkit for their message boxes, the file services for the
// disk, the path box they read (and write the trimmed path back into) and the file list they
// refresh after a wipe.

#include "files/file_services.h"
#include "platform/forms/file_list.h"
#include "platform/forms/text_box.h"
#include "platform/forms/toolkit.h"

namespace fp::wipe {

struct Controls {
  forms::Toolkit& toolkit;
  FileServices& files;
  forms::TextBox& selwipe;
  forms::FileList& File1;
};

}  // namespace fp::wipe
