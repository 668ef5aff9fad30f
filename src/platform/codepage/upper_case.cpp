#include "platform/codepage/upper_case.h"

#include <array>

namespace fp {
namespace {

// Code page 850 codes that change when upper-cased, with their capitals. Everything else,
// the small eth (208) and the sharp s (225) among them, stays as it is.
constexpr std::pair<std::uint8_t, std::uint8_t> kSmallToCapital[] = {
    {0x81, 0x9A},  // u diaeresis
    {0x82, 0x90},  // e acute
    {0x83, 0xB6},  // a circumflex
    {0x84, 0x8E},  // a diaeresis
    {0x85, 0xB7},  // a grave
    {0x86, 0x8F},  // a ring
    {0x87, 0x80},  // c cedilla
    {0x88, 0xD2},  // e circumflex
    {0x89, 0xD3},  // e diaeresis
    {0x8A, 0xD4},  // e grave
    {0x8B, 0xD8},  // i diaeresis
    {0x8C, 0xD7},  // i circumflex
    {0x8D, 0xDE},  // i grave
    {0x91, 0x92},  // ae
    {0x93, 0xE2},  // o circumflex
    {0x94, 0x99},  // o diaeresis
    {0x95, 0xE3},  // o grave
    {0x96, 0xEA},  // u circumflex
    {0x97, 0xEB},  // u grave
    {0x98, 'Y'},   // y diaeresis: no capital in the code page
    {0x9B, 0x9D},  // o stroke
    {0xA0, 0xB5},  // a acute
    {0xA1, 0xD6},  // i acute
    {0xA2, 0xE0},  // o acute
    {0xA3, 0xE9},  // u acute
    {0xA4, 0xA5},  // n tilde
    {0xA6, 'A'},   // feminine ordinal
    {0xA7, 'O'},   // masculine ordinal
    {0xC6, 0xC7},  // a tilde
    {0xD5, 'I'},   // dotless i
    {0xE4, 0xE5},  // o tilde
    {0xE7, 0xE8},  // thorn
    {0xEC, 0xED},  // y acute
};

constexpr std::array<std::uint8_t, 256> kUpper = [] {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<std::uint8_t>(c - 'a' + 'A');
  for (auto [small, capital] : kSmallToCapital) table[small] = capital;
  return table;
}();

}  // namespace

std::uint8_t upperCase(std::uint8_t code) {
  return kUpper[code];
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(kUpper[static_cast<unsigned char>(ch)]);
  return out;
}

}  // namespace fp
