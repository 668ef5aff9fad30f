/*
 * Turns values given to the lists into clean patterns and paths. Both kinds share one cleaning and
 * differ in what happens to a result that is too long.
 */
#include "platform/forms/list_values.h"

#include "conditions/condition.h"
#include "conditions/condition_numbers.h"
#include "platform/codepage/upper_case.h"
#include "platform/forms/list_source.h"

namespace fp::forms {
namespace {

// The cleaning alone; nothing cut.
std::string cleanedListText(std::string_view value) {
  std::string out;
  bool inBrackets = false;
  for (char ch : value) {
    if (inBrackets) {
      // "D: [DATA]" ends as "D:"; a bracket that is never closed drops the rest of the value.
      inBrackets = ch != ']';
    } else if (ch == '[') {
      inBrackets = true;
    } else if (ch != ' ' && ch != '\t') {
      out += ch;
    }
  }
  return upperCase(out);
}

}  // namespace

std::string cleanListValue(std::string_view value) {
  std::string out = cleanedListText(value);
  if (out.size() > kListValueLimit) out.resize(kListValueLimit);
  return out;
}

std::string cleanListPath(std::string_view value) {
  std::string out = cleanedListText(value);
  // The length is tested after cleaning, so dropped blanks and bracketed text do not count towards
  // the limit.
  if (out.empty() || out.size() > kListValueLimit) raise(conditions::kPathNotFound);
  return out;
}

std::string startingListPath(ListSource& source, std::string_view caption) {
  std::string path = source.currentDirectory(source.currentDrive());
  if (!caption.empty()) path = source.formListPath(cleanListValue(caption), path);
  return path;
}

}  // namespace fp::forms
