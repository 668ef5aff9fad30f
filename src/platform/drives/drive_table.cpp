#include "platform/drives/drive_table.h"

#include <utility>

#include "platform/codepage/upper_case.h"

namespace fp::disk {
namespace {

constexpr char kLastLetter = 'Z';

// A label, network name or mount point's name as the drive list shows it: code page 850 (a
// character the code page lacks becomes "_"), upper case. Brackets become "_" too: the lists
// drop everything from "[" to "]" from a drive value, so a bracket in the name would cut the
// value's drive apart.
std::string shownText(const cp850::NameCharset& names, std::string_view host) {
  std::string out = names.readReplacing(host, '_');
  for (char& ch : out)
    if (ch == '[' || ch == ']') ch = '_';
  return upperCase(out);
}

// The last part of a mount point: "BACKUP" of /mnt/backup/, nothing of /.
std::string_view lastPart(std::string_view root) {
  while (!root.empty() && root.back() == '/') root.remove_suffix(1);
  return root.substr(root.rfind('/') + 1);
}

}  // namespace

DriveTable::DriveTable(DriveSource& source, HostIo& io, cp850::NameCharset names)
    : source_(source), io_(io), names_(names) {
  workingDirectory_ = source_.workingDirectory();
  refresh();
}

void DriveTable::refresh() {
  for (Drive& drive : drives_) drive.mounted = false;
  for (DriveSpec& spec : source_.drives()) {
    Drive* drive = nullptr;
    for (Drive& d : drives_) {
      if (d.spec.root == spec.root) drive = &d;
    }
    if (drive == nullptr) {
      // Past Z a mount point gets no drive: a letter is never given twice in one run.
      if (nextLetter_ > kLastLetter) continue;
      drives_.push_back(Drive{nextLetter_++, std::move(spec), true, std::nullopt, {}});
      continue;
    }
    // A new mount there, or a source that cannot tell one mount from the next: the root is
    // taken afresh at its next opening.
    if (spec.mountId == 0 || spec.mountId != drive->spec.mountId) drive->root.reset();
    drive->spec = std::move(spec);
    drive->mounted = true;
  }
  for (Drive& drive : drives_) {
    if (!drive.mounted) drive.root.reset();
  }
}

const Drive* DriveTable::find(char letter) const {
  for (const Drive& drive : drives_) {
    if (drive.letter == letter) return &drive;
  }
  return nullptr;
}

Drive* DriveTable::findDrive(char letter) {
  return const_cast<Drive*>(std::as_const(*this).find(letter));
}

std::string DriveTable::driveValue(const Drive& drive) const {
  std::string value{drive.letter, ':'};
  if (!drive.mounted || drive.spec.kind == DriveKind::removable) return value;
  // C: is the host's root, whose mount point has no last part.
  const bool labelled = !drive.spec.label.empty() || drive.spec.kind == DriveKind::network ||
                        drive.letter == kCurrentDrive;
  std::string shown =
      shownText(names_, labelled ? std::string_view(drive.spec.label) : lastPart(drive.spec.root));
  if (drive.spec.kind == DriveKind::fixed) std::erase(shown, '.');
  if (!shown.empty()) value += " [" + shown + "]";
  return value;
}

// A root not taken yet is the drive's when its source found no mount to hold it to, or when
// the mount that holds it is the one the source found at the mount point (not the directory
// underneath, nor a mount that came after the source was read).
bool DriveTable::vouched(const Drive& drive, Fd root) {
  if (drive.spec.mountId == 0) return true;
  const auto mount = source_.mountOf(root);
  return !mount || *mount == drive.spec.mountId;
}

Answer<Fd> DriveTable::openRoot(char letter) {
  Drive* drive = findDrive(letter);
  if (drive == nullptr) return refused<Fd>(Refusal::unknownUnit);
  if (!drive->mounted) {
    // Something may have been mounted there since the source was read.
    refresh();
    drive = findDrive(letter);
    if (!drive->mounted) return refused<Fd>(Refusal::notReady);
  }
  auto fd = io_.openDirectory(kNoFd, drive->spec.root.c_str());
  if (!fd.ok()) {
    // A root that cannot be found is a medium that is not there.
    return refused<Fd>(fd.refusal == Refusal::pathNotFound || fd.refusal == Refusal::notFound
                           ? Refusal::notReady
                           : fd.refusal);
  }
  const auto refuse = [&](Refusal refusal) {
    // A root only looked at: the refusal that made it unusable is the one reported.
    (void)io_.close(fd.value);
    return refused<Fd>(refusal);
  };
  auto identity = io_.identify(fd.value);
  if (!identity.ok()) return refuse(identity.refusal);
  if (drive->root && *drive->root == identity.value) return fd;
  if (drive->root) {
    // The root has changed: the medium has gone, or another has come. Only the source can
    // tell which.
    if (drive->spec.mountId == 0) return refuse(Refusal::notReady);
    refresh();
    drive = findDrive(letter);
    if (!drive->mounted) return refuse(Refusal::notReady);
  }
  if (!vouched(*drive, fd.value)) return refuse(Refusal::notReady);
  drive->root = identity.value;
  drive->medium = source_.medium(fd.value, identity.value);
  return fd;
}

Answer<MediumId> DriveTable::medium(char letter) {
  auto fd = openRoot(letter);
  if (!fd.ok()) return refused<MediumId>(fd.refusal);
  DirectoryFd held(io_, fd.value);
  return {Refusal::none, findDrive(letter)->medium};
}

}  // namespace fp::disk
