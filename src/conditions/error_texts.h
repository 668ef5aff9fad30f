#pragma once
// The error text table and the text lookup.

#include <span>
#include <string>

#include "conditions/condition.h"

namespace fp {

struct ErrorText {
  ConditionNumber number;
  const char* text;
};

// The whole table, in ascending order of number: 89 entries from 2 to 480.
std::span<const ErrorText> errorTextTable();

// The text of a condition: empty for 0, "Unprintable error" for a number without an entry.
// A negative number raises 5.
std::string conditionText(int number);

}  // namespace fp
