/*
 * Checks the lookup from condition number to message text: single lookups through conditionText, a
 * walk over the raw table, and the named constants against the texts they should lead to. A number
 * with no text of its own gives "Unprintable error", 0 gives an empty text, and a negative number
 * raises a condition instead. The table's numbers are written out a second time here, so adding or
 * dropping an entry fails until this list changes with it.
 */
#include "conditions/error_texts.h"

#include <gtest/gtest.h>

#include <set>

#include "conditions/condition_numbers.h"
#include "platform/codepage/upper_case.h"

namespace {

TEST(ErrorTexts, Lookup) {
  struct Case {
    int number;
    const char* text;
  };
  // 255 is in the table itself, while 1, 12, 60, 77, 256 and 32767 fall in its gaps and must get
  // the same fallback text.
  const Case cases[] = {
      {0, ""},
      {255, "Unprintable error"},
      {1, "Unprintable error"},
      {12, "Unprintable error"},
      {60, "Unprintable error"},
      {77, "Unprintable error"},
      {256, "Unprintable error"},
      {32767, "Unprintable error"},
      {380, "Invalid property value"},
      {75, "Path/File access error"},
      {72, "Disk-media error"},
      {76, "Path not found"},
      {56, "FIELD statement active"},
  };
  for (const auto& c : cases) EXPECT_EQ(fp::conditionText(c.number), c.text) << c.number;
}

TEST(ErrorTexts, NegativeNumberRaisesIllegalFunctionCall) {
  try {
    fp::conditionText(-1);
    // The only check stands in the catch block, so without this line a call that raises nothing
    // would pass.
    FAIL() << "no condition raised";
  } catch (const fp::Condition& c) {
    EXPECT_EQ(c.number, 5);
  }
}

TEST(ErrorTexts, ShownUpperCased) {
  EXPECT_EQ(fp::upperCase(fp::conditionText(75)), "PATH/FILE ACCESS ERROR");
  EXPECT_EQ(fp::upperCase(fp::conditionText(72)), "DISK-MEDIA ERROR");
}

TEST(ErrorTexts, TableHoldsExactlyTheEightyNineNumbers) {
  std::set<int> expected = {2,   3,   4,   5,   6,   7,   9,   10,  11,  13,  14,
                            16,  19,  20,  24,  25,  27,  40,  255, 260, 271, 272,
                            360, 361, 362, 364, 365, 410, 430, 431, 480};
  // Both ends are included: {50, 59} adds ten numbers.
  const std::pair<int, int> ranges[] = {{50, 59},   {61, 64},   {67, 76},   {80, 89},
                                        {340, 345}, {380, 387}, {400, 403}, {420, 425}};
  for (auto [from, to] : ranges)
    for (int n = from; n <= to; ++n) expected.insert(n);
  // 31 single numbers and 58 from the ranges make 89. This catches a slip in the list above before
  // the table is compared with it.
  ASSERT_EQ(expected.size(), 89u);

  std::set<int> actual;
  for (const auto& entry : fp::errorTextTable()) {
    // A set swallows duplicates, so the comparison at the end can't see a number entered twice;
    // the result of insert can.
    EXPECT_TRUE(actual.insert(entry.number).second) << "twice: " << entry.number;
    const std::string text = entry.text;
    EXPECT_FALSE(text.empty()) << entry.number;
    // The loop variable must be unsigned: where char is signed, a byte above 127 would be negative
    // and pass the check.
    for (unsigned char ch : text) EXPECT_LT(ch, 128) << entry.number;
  }
  EXPECT_EQ(actual, expected);
}

// Each name stands for the condition whose text it spells: a wrong number behind a name would
// raise another failure than the code says.
TEST(ErrorTexts, EachNamedConditionHasTheTextOfItsName) {
  namespace c = fp::conditions;
  const struct {
    fp::ConditionNumber number;
    const char* text;
  } cases[] = {
      {c::kIllegalFunctionCall, "Illegal function call"},
      {c::kInternalError, "Internal error"},
      {c::kBadFileNameOrNumber, "Bad file name or number"},
      {c::kFileNotFound, "File not found"},
      {c::kBadFileMode, "Bad file mode"},
      {c::kFileAlreadyOpen, "File already open"},
      {c::kFieldStatementActive, "FIELD statement active"},
      {c::kDeviceIoError, "Device I/O error"},
      {c::kFileAlreadyExists, "File already exists"},
      {c::kDiskFull, "Disk full"},
      {c::kBadRecordNumber, "Bad record number"},
      {c::kBadFileName, "Bad file name"},
      {c::kTooManyFiles, "Too many files"},
      {c::kDeviceUnavailable, "Device unavailable"},
      {c::kPermissionDenied, "Permission denied"},
      {c::kDiskNotReady, "Disk not ready"},
      {c::kDiskMediaError, "Disk-media error"},
      {c::kRenameAcrossDisks, "Rename across disks"},
      {c::kPathFileAccessError, "Path/File access error"},
      {c::kPathNotFound, "Path not found"},
      {c::kUnprintableError, "Unprintable error"},
      {c::kInvalidPropertyValue, "Invalid property value"},
      {c::kPropertyNotFound, "Property not found"},
  };
  for (const auto& row : cases) EXPECT_EQ(fp::conditionText(row.number), row.text) << row.number;
}

}  // namespace
