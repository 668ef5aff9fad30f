// Seeded random byte streams through the input decoder, fed in pieces at random times: it never
// fails, what it makes is always a well-formed event, and pieces that come close enough
// together make the same events as the whole stream fed at once.
//
// FILEPURGE_FUZZ_SEED picks the first seed and FILEPURGE_FUZZ_ROUNDS the number of streams, for
// a longer run than the suite's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/terminal/input_decoder.h"

namespace fp::terminal {
namespace {

using namespace std::chrono_literals;

const Clock::time_point t0 = Clock::time_point{} + 1h;

unsigned long setting(const char* name, unsigned long otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoul(value, nullptr, 10) : otherwise;
}

// Bytes as terminals send them, and bytes that no terminal sends: sequences whole and cut,
// mouse reports, UTF-8 whole and broken, control characters, anything.
std::string randomStream(std::mt19937& random) {
  static const std::vector<std::string> kPieces = {
      "\x1b",     "\x1b[",     "\x1bO",     "\x1b[A", "\x1bOD",   "\x1b[1;5C",  "\x1b[3~",
      "\x1b[21~", "\x1b[Z",    "\x1b[<0;",  "10;",    "12M",      "\x1b[<64;",  "3;4m",
      "\x1b[M",   " !!",       "\xc3",      "\xa9",   "\xe2\x96", "\x91",       "\xf0\x9f\x98",
      "\x80",     "\xff",      "\r",        "\t",     "\x7f",     "\x0c",       "a",
      "W",        "\x1bw",     "[",         ";",      "<",        "0123456789", "\x1b\x1b",
      "\x9b",     "\x1b[200~", "\x1b[201~",
  };
  std::uniform_int_distribution<int> count(1, 40);
  std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::string out;
  for (int n = count(random); n > 0; --n)
    out += random() % 5 == 0 ? std::string(1, static_cast<char>(anyByte(random)))
                             : kPieces[pick(random)];
  if (random() % 20 == 0) out += "\x1b[" + std::string(100, '1') + "A";
  return out;
}

// The event with its time and its flood mark left out: a mouse event takes the time of the
// piece it came in, and how the stream is cut decides which keys come in one read.
InputEvent timeless(InputEvent e) {
  if (auto* m = std::get_if<MouseEvent>(&e)) m->at = {};
  if (auto* k = std::get_if<KeyEvent>(&e)) k->flood = false;
  return e;
}

void expectWellFormed(const InputEvent& e) {
  if (const auto* k = std::get_if<KeyEvent>(&e)) {
    if (k->key == Key::kChar) {
      EXPECT_GE(k->ch, 0x20);
      EXPECT_NE(k->ch, 0x7F);
    } else {
      EXPECT_EQ(k->ch, 0);
    }
  } else if (const auto* p = std::get_if<PasteEvent>(&e)) {
    EXPECT_FALSE(p->text.empty());
    EXPECT_LE(p->text.size(), kLongestPaste);
  } else if (const auto* m = std::get_if<MouseEvent>(&e)) {
    EXPECT_GE(m->row, 0);
    EXPECT_GE(m->col, 0);
    EXPECT_GE(m->button, 0);
    EXPECT_LE(m->button, 2);
  }
}

struct Fed {
  std::vector<InputEvent> events;
  bool repaint = false;
};

// The stream in pieces, each `gap(random)` after the one before, with next() asked now and
// then in between; then asked once everything held has had its time.
template <class Gap>
Fed feedInPieces(const std::string& stream, std::mt19937& random, Gap gap,
                 const InputCharset& charset) {
  InputDecoder d(charset);
  Fed fed;
  Clock::time_point now = t0;
  const auto take = [&] {
    while (std::optional<InputEvent> e = d.next(now)) fed.events.push_back(timeless(*e));
    fed.repaint = d.takeRepaintRequest() || fed.repaint;
  };
  for (std::size_t at = 0; at < stream.size();) {
    const std::size_t length = std::min<std::size_t>(stream.size() - at, 1 + random() % 8);
    d.feed(std::string_view(stream).substr(at, length), now);
    at += length;
    if (random() % 2 == 0) take();
    now += gap(random);
  }
  take();
  now += kSequenceDelay;
  take();
  EXPECT_EQ(d.deadline(), std::nullopt);
  return fed;
}

TEST(InputDecoderFuzz, RandomStreamsInPiecesAtRandomTimes) {
  const unsigned long first = setting("FILEPURGE_FUZZ_SEED", 1);
  const unsigned long rounds = setting("FILEPURGE_FUZZ_ROUNDS", 20000);
  std::array<char32_t, 128> latin1{};
  for (int b = 0xA0; b <= 0xFF; ++b) latin1[b - 0x80] = static_cast<char32_t>(b);
  const InputCharset charsets[] = {InputCharset{}, InputCharset::singleByte(latin1)};
  for (unsigned long seed = first; seed < first + rounds; ++seed) {
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    const std::string stream = randomStream(random);
    const InputCharset& charset = charsets[seed % 2];
    SCOPED_TRACE("seed " + std::to_string(seed) + ", bytes " + testing::PrintToString(stream));

    // At once, as input that arrived together.
    // Fed all at one moment, the stream gives the same events however it is cut.
    std::mt19937 whole(0);  // NOLINT(cert-msc51-cpp)
    const Fed atOnce = feedInPieces(
        stream, whole, [](std::mt19937&) { return Clock::duration{}; }, charset);
    // In pieces close together (within the short delay, and all of them within a sequence's
    // delay): the same events.
    const long closest =
        std::min<long>(kEscapeDelay.count() - 1,
                       (kSequenceDelay.count() - 1) / static_cast<long>(stream.size() + 1));
    const Fed close = feedInPieces(
        stream, random,
        [&](std::mt19937& r) { return std::chrono::milliseconds(r() % (closest + 1)); }, charset);
    ASSERT_EQ(close.events, atOnce.events);
    EXPECT_EQ(close.repaint, atOnce.repaint);
    // In pieces far apart, some past every delay: other events, but sound ones.
    const Fed apart = feedInPieces(
        stream, random, [](std::mt19937& r) { return std::chrono::milliseconds(r() % 1500); },
        charset);
    for (const InputEvent& e : apart.events) expectWellFormed(e);
    for (const InputEvent& e : atOnce.events) expectWellFormed(e);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace fp::terminal
