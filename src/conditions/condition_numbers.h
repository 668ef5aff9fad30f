/*
 * Gives names to the condition numbers that are passed to raise() or used as the result of mapping
 * a refusal. Each number here also has a row in the error text table; one without a row would be
 * shown with the text of 255.
 */
#pragma once
// The conditions the system raises, each named after its text (error_texts.cpp), so that the
// code that raises or maps one says which failure it means.

#include "conditions/condition.h"

namespace fp::conditions {

// Also raised by conditionText() itself when it is asked for a negative number.
inline constexpr ConditionNumber kIllegalFunctionCall = 5;
inline constexpr ConditionNumber kInternalError = 51;
inline constexpr ConditionNumber kBadFileNameOrNumber = 52;
inline constexpr ConditionNumber kFileNotFound = 53;
inline constexpr ConditionNumber kBadFileMode = 54;
inline constexpr ConditionNumber kFileAlreadyOpen = 55;
inline constexpr ConditionNumber kFieldStatementActive = 56;
inline constexpr ConditionNumber kDeviceIoError = 57;
inline constexpr ConditionNumber kFileAlreadyExists = 58;
inline constexpr ConditionNumber kDiskFull = 61;
inline constexpr ConditionNumber kBadRecordNumber = 63;
inline constexpr ConditionNumber kBadFileName = 64;
inline constexpr ConditionNumber kTooManyFiles = 67;
inline constexpr ConditionNumber kDeviceUnavailable = 68;
inline constexpr ConditionNumber kPermissionDenied = 70;
inline constexpr ConditionNumber kDiskNotReady = 71;
inline constexpr ConditionNumber kDiskMediaError = 72;
inline constexpr ConditionNumber kRenameAcrossDisks = 74;
inline constexpr ConditionNumber kPathFileAccessError = 75;
// Raised too for a listed path that is malformed or holds a wildcard.
inline constexpr ConditionNumber kPathNotFound = 76;
// Its row supplies the text for numbers without an entry, so it must stay in the table.
inline constexpr ConditionNumber kUnprintableError = 255;
inline constexpr ConditionNumber kInvalidPropertyValue = 380;
inline constexpr ConditionNumber kPropertyNotFound = 422;

}  // namespace fp::conditions
