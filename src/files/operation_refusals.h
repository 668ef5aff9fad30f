#pragma once
// Which condition each file operation gives the host's refusals, as tables: what the numbered
// file services and the known-file protocol (known_files.h) raise alike.

#include <span>

#include "conditions/condition_numbers.h"
#include "files/refusal_conditions.h"

namespace fp::refusals {

using disk::Refusal;

inline constexpr RefusalCondition kOpenForReading[] = {
    {Refusal::notFound, conditions::kFileNotFound},
    {Refusal::pathNotFound, conditions::kPathNotFound},
    {Refusal::noHandles, conditions::kTooManyFiles},
    {Refusal::sharing, conditions::kPermissionDenied},
    {Refusal::access, conditions::kPathFileAccessError},
};
inline constexpr ConditionNumber kOpenForReadingOtherwise = conditions::kFileNotFound;

inline constexpr RefusalCondition kOpenForReadingAndWriting[] = {
    {Refusal::pathNotFound, conditions::kPathNotFound},
    {Refusal::noHandles, conditions::kTooManyFiles},
    {Refusal::sharing, conditions::kPermissionDenied},
    {Refusal::access, conditions::kPathFileAccessError},
};
inline constexpr ConditionNumber kOpenForReadingAndWritingOtherwise =
    conditions::kPathFileAccessError;
// The creation of a missing file by an open for reading and writing; any other refusal of it
// becomes what the open's do.
inline constexpr RefusalCondition kCreate[] = {
    {Refusal::pathNotFound, conditions::kPathNotFound},
    {Refusal::noHandles, conditions::kTooManyFiles},
    {Refusal::directoryFull, conditions::kTooManyFiles},
};

inline constexpr RefusalCondition kWrite[] = {{Refusal::badPosition, conditions::kBadRecordNumber},
                                              {Refusal::sharing, conditions::kPermissionDenied},
                                              {Refusal::access, conditions::kPathFileAccessError}};
inline constexpr ConditionNumber kWriteOtherwise = conditions::kPathFileAccessError;

inline constexpr ConditionNumber kLengthOtherwise = conditions::kBadRecordNumber;

// A sync or close that fails loses written data: a full disk says so, a device failure too.
inline constexpr RefusalCondition kClose[] = {{Refusal::diskFull, conditions::kDiskFull}};
inline constexpr ConditionNumber kCloseOtherwise = conditions::kDeviceIoError;

inline constexpr RefusalCondition kDelete[] = {{Refusal::access, conditions::kPathFileAccessError},
                                               {Refusal::noHandles, conditions::kTooManyFiles}};
inline constexpr ConditionNumber kDeleteOtherwise = conditions::kFileNotFound;

inline constexpr RefusalCondition kRename[] = {
    {Refusal::notFound, conditions::kFileNotFound},
    {Refusal::pathNotFound, conditions::kPathNotFound},
    {Refusal::exists, conditions::kFileAlreadyExists},
    {Refusal::access, conditions::kPathFileAccessError},
    {Refusal::crossDevice, conditions::kRenameAcrossDisks},
};
inline constexpr ConditionNumber kRenameOtherwise = conditions::kIllegalFunctionCall;

// How an open's refusals become conditions: reading's table, or reading and writing's.
struct OpenRefusals {
  std::span<const RefusalCondition> table;
  ConditionNumber otherwise;
};
inline OpenRefusals openRefusals(bool readingAndWriting) {
  if (readingAndWriting) return {kOpenForReadingAndWriting, kOpenForReadingAndWritingOtherwise};
  return {kOpenForReading, kOpenForReadingOtherwise};
}

}  // namespace fp::refusals
