#pragma once
// The controls that file selection reads and sets, resolved once when Form1 loads.

#include "platform/forms/directory_list.h"
#include "platform/forms/drive_list.h"
#include "platform/forms/file_list.h"
#include "platform/forms/text_box.h"
#include "platform/forms/toolkit.h"

namespace fp::selection {

struct Controls {
  forms::Toolkit& toolkit;  // message boxes, and the disk the lists read
  forms::DriveList& Drive1;
  forms::DirectoryList& Dir1;
  forms::FileList& File1;
  forms::TextBox& selwipe;
};

}  // namespace fp::selection
