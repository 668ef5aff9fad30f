/*
 * Turns a condition number into its text by a binary search in a constant table sorted by number.
 * conditionText() deals with zero, negative and oversized numbers first, so that the search only
 * sees values that fit a ConditionNumber. A number that the table lacks falls back to the text of
 * 255.
 */
#include "conditions/error_texts.h"

#include <algorithm>
#include <array>

#include "conditions/condition_numbers.h"

namespace fp {
namespace {

// Texts are plain ASCII in mixed case and are shown upper-cased by the failure handlers.
constexpr std::array<ErrorText, 89> kTable = {{
    {2, "Syntax error"},
    {3, "Return without call"},
    {4, "Out of data"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "Expression too complex"},
    {19, "No resume"},
    {20, "Resume without failure"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {40, "Variable required"},
    {50, "Field overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {80, "Feature withdrawn"},
    {81, "Invalid name"},
    {82, "Table not found"},
    {83, "Index not found"},
    {84, "Invalid column"},
    {85, "No current record"},
    {86, "Duplicate key"},
    {87, "Invalid operation on empty index"},
    {88, "Database damaged"},
    {89, "Not enough memory for database"},
    {255, "Unprintable error"},
    {260, "No timer available"},
    {271, "Invalid screen mode"},
    {272, "Screen mode unavailable"},
    {340, "Control array element missing"},
    {341, "Invalid control array index"},
    {342, "No room for control array"},
    {343, "Object is not an array"},
    {344, "Index required for object array"},
    {345, "Too many loaded controls"},
    {360, "Object already loaded"},
    {361, "Object cannot be loaded or unloaded"},
    {362, "Design-time control cannot be unloaded"},
    {364, "Object was unloaded"},
    {365, "Cannot unload here"},
    {380, "Invalid property value"},
    {381, "Invalid property index"},
    {382, "Property cannot be set while running"},
    {383, "Property is read-only"},
    {384, "Property cannot be changed in this window state"},
    {385, "Index required for property array"},
    {386, "Property unavailable while running"},
    {387, "Property cannot be set on this control"},
    {400, "Form already shown"},
    {401, "Modal form already shown"},
    {402, "Close the topmost modal form first"},
    {403, "Form cannot be shown modally"},
    {410, "Property cannot be changed while minimized"},
    {420, "Invalid object reference"},
    {421, "Method not applicable"},
    {422, "Property not found"},
    {423, "Property or control not found"},
    {424, "Object required"},
    {425, "Invalid object use"},
    {430, "Clipboard format not supported"},
    {431, "Clipboard format not recognised"},
    {480, "Cannot create screen image"},
}};

// Stops the build when a row is put in the wrong place. It also catches a row removed without
// lowering the array size: the unused last element would have number 0 and stand after 480. Two
// rows with the same number would pass, and the lookup would then find the first of them.
static_assert(std::is_sorted(kTable.begin(), kTable.end(),
                             [](const ErrorText& a, const ErrorText& b) {
                               return a.number < b.number;
                             }),
              "the table is looked up by binary search");

// Returns null when the table has no row for the number.
const char* lookup(ConditionNumber number) {
  // Finds the first row whose number is not below the one sought, which need not be a match: 60
  // lands on the row of 61, and 500 on the end of the table.
  auto it = std::lower_bound(kTable.begin(), kTable.end(), number,
                             [](const ErrorText& e, ConditionNumber n) { return e.number < n; });
  // The test for the end must come first, since there is no row to read there. For 61 this gives
  // "Disk full", for 60 null.
  return it != kTable.end() && it->number == number ? it->text : nullptr;
}

}  // namespace

// The span points at constant data that lives as long as the program, so callers may keep it.
std::span<const ErrorText> errorTextTable() {
  return kTable;
}

std::string conditionText(int number) {
  if (number == 0) return {};
  // raise() throws, so the code below sees positive numbers only.
  if (number < 0) raise(conditions::kIllegalFunctionCall);
  // A larger number must not reach the cast, which would wrap it into another condition: 65589
  // would become 53 and be reported as "File not found".
  if (number <= 32767) {
    if (const char* text = lookup(static_cast<ConditionNumber>(number))) return text;
  }
  // Reached by numbers above 32767 and by those without a row. The result becomes a std::string,
  // which must not be built from null, so the row of 255 has to exist.
  return lookup(conditions::kUnprintableError);
}

}  // namespace fp
