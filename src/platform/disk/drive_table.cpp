/*
 * Gives the directories a DriveSource names the letters from C: on and opens their roots on
 * request. refresh records the identity of each root it can open; openRoot compares what it opens
 * later with that record, so a swapped directory is refused. driveValue builds the text for one
 * drive and uses no table state.
 */
#include "platform/disk/drive_table.h"

#include "platform/codepage/cp850.h"
#include "platform/codepage/upper_case.h"

namespace fp::disk {
namespace {

// A label or network name as the drive list shows it: code page 850 (a character the code page
// lacks becomes "_"), upper case.
std::string shownText(std::string_view host) {
  std::string out;
  std::size_t at = 0;
  while (at < host.size()) {
    std::size_t length = 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 character: 0xC3 0xA9 gives length 2, hence one
    // shown character.
    while (at + length < host.size() &&
           (static_cast<unsigned char>(host[at + length]) & 0xC0) == 0x80) {
      ++length;
    }
    auto code = cp850::fromUtf8(host.substr(at, length));
    out += code && code->size() == 1 ? (*code)[0] : '_';
    at += length;
  }
  return upperCase(out);
}

}  // namespace

DriveTable::DriveTable(DriveSource& source, HostIo& io) : source_(source), io_(io) {
  workingDirectory_ = source_.workingDirectory();
  refresh();
}

void DriveTable::refresh() {
  std::vector<Drive> drives;
  char letter = 'C';
  for (DriveSpec& spec : source_.drives()) {
    // C to Z makes 24 drives; further ones are dropped.
    if (letter > 'Z') break;
    Drive drive{letter++, std::move(spec), std::nullopt};
    auto fd = io_.openDirectory(kNoFd, drive.spec.root.c_str());
    if (fd.ok()) {
      auto identity = io_.identify(fd.value);
      if (identity.ok()) drive.root = identity.value;
      (void)io_.close(fd.value);
    }
    drives.push_back(std::move(drive));
  }
  // Replacing the list invalidates pointers that find returned earlier.
  drives_ = std::move(drives);
}

const Drive* DriveTable::find(char letter) const {
  for (const Drive& drive : drives_) {
    if (drive.letter == letter) return &drive;
  }
  return nullptr;
}

std::string DriveTable::driveValue(const Drive& drive) {
  // Braces make a string of two characters; parentheses would mean a count and a fill character.
  std::string value{drive.letter, ':'};
  if (drive.spec.kind == DriveKind::removable || drive.spec.label.empty()) return value;
  std::string shown = shownText(drive.spec.label);
  if (drive.spec.kind == DriveKind::fixed) std::erase(shown, '.');
  // A fixed disk's label made only of dots is empty by now and leaves the letter alone.
  if (!shown.empty()) value += " [" + shown + "]";
  return value;
}

Answer<Fd> DriveTable::openRoot(char letter) {
  Drive* drive = nullptr;
  for (Drive& d : drives_) {
    if (d.letter == letter) drive = &d;
  }
  if (drive == nullptr) return refused<Fd>(Refusal::unknownUnit);
  auto fd = io_.openDirectory(kNoFd, drive->spec.root.c_str());
  if (!fd.ok()) {
    // A root that cannot be found is a medium that is not there.
    return refused<Fd>(fd.refusal == Refusal::pathNotFound || fd.refusal == Refusal::notFound
                           ? Refusal::notReady
                           : fd.refusal);
  }
  auto identity = io_.identify(fd.value);
  Refusal refusal = identity.refusal;
  if (identity.ok()) {
    if (!drive->root)
      drive->root = identity.value;  // the medium has come since the table was built
    if (*drive->root != identity.value) refusal = Refusal::notReady;
  }
  // On refusal the descriptor is closed here; on success the caller must close it.
  if (refusal != Refusal::none) {
    (void)io_.close(fd.value);
    return refused<Fd>(refusal);
  }
  return fd;
}

}  // namespace fp::disk
