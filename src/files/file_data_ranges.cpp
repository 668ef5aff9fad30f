// FileServices::dataRanges: where the data of an open file lies, as its disk tells.

#include "conditions/condition_numbers.h"
#include "files/file_services.h"
#include "files/refusal_conditions.h"

namespace fp {

std::vector<FileRange> FileServices::dataRanges(int number, std::int64_t size) {
  OpenFile& file = openFile(number);
  auto answer = disk_.io().dataRanges(file.fd, size);
  // Measuring the file, like its length: a failure of the drive raises its own condition.
  raiseFor(answer.refusal, {}, conditions::kBadRecordNumber);
  std::vector<FileRange> ranges;
  ranges.reserve(answer.value.size());
  for (const disk::DataRange& range : answer.value) {
    ranges.push_back({range.offset + 1, range.length});
  }
  return ranges;
}

}  // namespace fp
