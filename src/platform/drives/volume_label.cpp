#include "platform/drives/volume_label.h"

#include <blkid/blkid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace fp::disk {

std::string probedVolumeLabel(const std::string& device) {
  struct stat st {};
  // A device the user may not read is left alone, not probed through a refusal.
  if (::stat(device.c_str(), &st) != 0 || !S_ISBLK(st.st_mode) ||
      ::access(device.c_str(), R_OK) != 0)
    return {};
  std::unique_ptr<blkid_struct_probe, void (*)(blkid_probe)> probe(
      ::blkid_new_probe_from_filename(device.c_str()), &::blkid_free_probe);
  if (!probe) return {};
  ::blkid_probe_enable_superblocks(probe.get(), 1);
  ::blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_LABEL);
  // The safe probe answers only where one file system is found, never a guess among several.
  if (::blkid_do_safeprobe(probe.get()) != 0) return {};
  const char* label = nullptr;
  if (::blkid_probe_lookup_value(probe.get(), "LABEL", &label, nullptr) != 0 || label == nullptr)
    return {};
  return label;
}

}  // namespace fp::disk
