/*
 * Follows a DOS path to a regular file in steps that each need the one before: open the directory,
 * find the name in it, ask for the facts, then split the host path into names. The first refusal
 * ends the walk and is passed on unchanged.
 */
#include "platform/disk/resolved_file.h"

#include "platform/disk/host_path.h"

namespace fp::disk {

Answer<ResolvedFile> resolveFile(DosDisk& disk, char drive, std::span<const NamePart> directories,
                                 const NamePart& file) {
  auto directory = disk.openDirectory(drive, directories);
  if (!directory.ok()) return refused<ResolvedFile>(directory.refusal);
  auto name = disk.find(directory.value, file);
  if (!name.ok()) return refused<ResolvedFile>(name.refusal);
  if (!name.value.known || !name.value.present || name.value.kind != EntryKind::file) {
    return refused<ResolvedFile>(Refusal::notFound);
  }
  // Asked through the open directory and the name found in it, not through the joined path.
  auto facts = disk.io().fileFacts(directory.value.fd.get(), name.value.hostName.c_str());
  if (!facts.ok()) return refused<ResolvedFile>(facts.refusal);

  ResolvedFile resolved;
  resolved.facts = facts.value;
  resolved.hostPath = joinHostPath(directory.value.hostPath, name.value.hostName);
  // The directory's host path is its drive's root followed by one host name per part.
  std::string_view below = directory.value.hostPath;
  const Drive* onDrive = disk.drives().find(drive);
  // If the root is no prefix, nothing is cut off and hostParts gets every name of the full path.
  if (onDrive != nullptr && below.starts_with(onDrive->spec.root)) {
    below.remove_prefix(onDrive->spec.root.size());
  }
  // With root "/srv/c" and directory "/srv/c/GAMES/doom", "/GAMES/doom" is left and yields "GAMES"
  // and "doom"; repeated or trailing slashes add no empty names.
  while (!below.empty()) {
    const auto start = below.find_first_not_of('/');
    if (start == below.npos) break;
    below.remove_prefix(start);
    const auto end = below.find('/');
    resolved.hostParts.emplace_back(below.substr(0, end));
    below.remove_prefix(end == below.npos ? below.size() : end);
  }
  resolved.hostParts.push_back(name.value.hostName);
  return {Refusal::none, std::move(resolved)};
}

}  // namespace fp::disk
