/*
 * Reads directories with a progress display, and keeps the latest listing while a Together lives.
 */
#include "platform/forms/list_reader.h"

#include "platform/forms/progress_meter.h"

namespace fp::forms {

ListReader::Together::~Together() {
  // Scopes may nest; only the end of the last one drops the listing, so an inner scope leaves it
  // for the outer.
  if (--reader_.together_ == 0) {
    reader_.kept_.reset();
    reader_.keptPath_.clear();
  }
}

std::shared_ptr<const DirectoryListing> ListReader::read(std::string_view path) {
  if (kept_ && keptPath_ == path) return kept_;
  std::shared_ptr<const DirectoryListing> listing;
  {
    ProgressMeter meter(toolkit_, "READING " + std::string(path));
    listing = source_.read(path, [&](std::int64_t entries) { meter.count(entries, "ENTRIES"); });
  }
  if (together_ > 0) {
    kept_ = listing;
    keptPath_ = path;
  }
  return listing;
}

}  // namespace fp::forms
