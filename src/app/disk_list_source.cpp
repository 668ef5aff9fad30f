/*
 * Adapts directory contents to the toolkit's listing interface: one read fetches the contents, and
 * the listing it returns owns them and answers later questions from them.
 */
#include "app/disk_list_source.h"

namespace fp::app {
namespace {

class DiskListing final : public forms::DirectoryListing {
 public:
  explicit DiskListing(DirectoryContents contents) : contents_(std::move(contents)) {}
  std::vector<std::string> subdirectories() const override { return contents_.subdirectories(); }
  std::vector<std::string> files(std::string_view pattern,
                                 const forms::ShownFiles& shown) const override {
    // Translates the toolkit's rule into the disk layer's filter. The lambda refers to `shown`, so
    // the filter must not outlive this call.
    const disk::AttributeFilter filter{
        .askReadOnly = shown.asksReadOnly(), .lists = [&shown](const disk::FileAttributes& file) {
          return shown.lists({.readOnly = file.readOnly, .hidden = file.hidden});
        }};
    return contents_.files(pattern, filter);
  }

 private:
  DirectoryContents contents_;
};

}  // namespace

std::unique_ptr<forms::DirectoryListing> DiskListSource::read(std::string_view path,
                                                              const forms::ReadingWatch& watch) {
  auto progress = [&watch](std::size_t entries) {
    // An empty watch is allowed and just skips the progress reports.
    if (watch) watch(static_cast<std::int64_t>(entries));
  };
  return std::make_unique<DiskListing>(services_.read(path, progress));
}

}  // namespace fp::app
