#include "platform/host/refusal.h"

#include <cerrno>

namespace fp::disk {

Refusal refusalFromErrno(int error) {
  switch (error) {
    case 0:
      return Refusal::none;
    case ENOENT:
      return Refusal::notFound;
    case ENOTDIR:
      return Refusal::pathNotFound;
    case EMFILE:
    case ENFILE:
      return Refusal::noHandles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBADF:
    case ELOOP:
      return Refusal::access;
    case EAGAIN:  // a lease held by another program, met with O_NONBLOCK
    case ETXTBSY:
      return Refusal::sharing;
    case EROFS:
      return Refusal::writeProtected;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
    case ENOTCONN:
    case ESTALE:
      return Refusal::notReady;
    case EMEDIUMTYPE:
      return Refusal::unknownMedium;
    case EIO:
      return Refusal::deviceError;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // past the file size limit (ulimit -f) or the file system's largest file
      return Refusal::diskFull;
    case EMLINK:
      return Refusal::directoryFull;
    case EXDEV:
      return Refusal::crossDevice;
    case EEXIST:
    case ENOTEMPTY:
      return Refusal::exists;
    case EOVERFLOW:
      return Refusal::badPosition;
    default:
      return Refusal::other;
  }
}

std::string_view refusalName(Refusal refusal) {
  switch (refusal) {
    case Refusal::none:
      return "none";
    case Refusal::notFound:
      return "notFound";
    case Refusal::pathNotFound:
      return "pathNotFound";
    case Refusal::noHandles:
      return "noHandles";
    case Refusal::access:
      return "access";
    case Refusal::sharing:
      return "sharing";
    case Refusal::writeProtected:
      return "writeProtected";
    case Refusal::notReady:
      return "notReady";
    case Refusal::unknownMedium:
      return "unknownMedium";
    case Refusal::unknownUnit:
      return "unknownUnit";
    case Refusal::deviceError:
      return "deviceError";
    case Refusal::diskFull:
      return "diskFull";
    case Refusal::directoryFull:
      return "directoryFull";
    case Refusal::crossDevice:
      return "crossDevice";
    case Refusal::exists:
      return "exists";
    case Refusal::badPosition:
      return "badPosition";
    case Refusal::other:
      return "other";
  }
  return "?";
}

}  // namespace fp::disk
