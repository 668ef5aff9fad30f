#pragma once
// Why the host refused a disk operation. The disk layer reports these and never condition
// numbers: which condition a refusal becomes depends on the operation that met it, and that is
// decided one layer up.

#include <string_view>

namespace fp::disk {

enum class [[nodiscard]] Refusal{
    none,            // the host did what was asked
    notFound,        // the file does not exist
    pathNotFound,    // a directory on the way does not exist (or is no directory)
    noHandles,       // no file descriptor left
    access,          // refused for lack of rights, a read-only file, not a regular file
    sharing,         // another program holds a lock or lease on the file
    writeProtected,  // the file system is mounted read-only
    notReady,        // the drive's medium is gone or its mount point has changed
    unknownMedium,   // the medium is not recognised
    unknownUnit,     // the unit is not recognised
    deviceError,     // the device failed the transfer
    diskFull,        // no space (or quota) left for data
    directoryFull,   // the directory cannot take another entry
    crossDevice,     // a rename would move the file to another file system
    exists,          // the new name is taken
    badPosition,     // the host cannot move to the position (too large a file or offset)
    other,           // any refusal not named above
};

// Turns an errno value into a refusal. Context decides a few cases (a missing component of a
// directory walk is pathNotFound; a symbolic link met with O_NOFOLLOW is an access refusal);
// those are left to the caller, which knows what it was doing.
Refusal refusalFromErrno(int error);

std::string_view refusalName(Refusal refusal);

}  // namespace fp::disk
