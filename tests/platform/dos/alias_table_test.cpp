#include "platform/dos/alias_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "platform/codepage/cp850.h"
#include "platform/dos/short_name.h"

namespace fp::disk {
namespace {

HostListing listingOf(const std::vector<std::string>& names, EntryKind kind = EntryKind::file) {
  HostListing listing;
  for (const auto& name : names) {
    listing.entries.push_back({static_cast<std::uint32_t>(listing.names.size()),
                               static_cast<std::uint16_t>(name.size()), kind});
    listing.names += name;
    listing.names += '\0';
  }
  return listing;
}

std::map<std::string, std::string> shortNames(const AliasTable& table) {
  std::map<std::string, std::string> out;
  table.forEachPresent([&](const AliasTable::Entry& e) {
    out[std::string(table.hostName(e))] = std::string(AliasTable::shortName(e));
  });
  return out;
}

std::map<std::string, std::string> namesOf(const std::vector<std::string>& hosts) {
  AliasTable table;
  table.update(listingOf(hosts));
  return shortNames(table);
}

TEST(AliasTable, GivesEachHostNameItsShortName) {
  using Names = std::map<std::string, std::string>;
  const struct {
    const char* what;
    std::vector<std::string> hosts;
    Names expected;
  } cases[] = {
      {"case twins: the upper-case one keeps its name, the rest in byte order",
       {"readme.txt", "Readme.txt", "README.TXT"},
       {{"README.TXT", "README.TXT"},
        {"Readme.txt", "README~1.TXT"},
        {"readme.txt", "README~2.TXT"}}},
      {"case twins without an upper-case one: the first in byte order keeps it",
       {"readme.txt", "Readme.txt"},
       {{"Readme.txt", "README.TXT"}, {"readme.txt", "README~1.TXT"}}},
      {"a real ~1 name beside a name that wants it",
       {"f.o.o.txt", "FOO~1.TXT"},
       {{"FOO~1.TXT", "FOO~1.TXT"}, {"f.o.o.txt", "FOO~2.TXT"}}},
      {"long names, blanks, forbidden characters, dots, long extensions, leading dot",
       {"Long file name.txt", "a b.txt", "a+b,c;d=e[f]g.txt", "archive.tar.gz", "notes.text",
        ".bashrc"},
       {{"Long file name.txt", "LONGFI~1.TXT"},
        {"a b.txt", "AB~1.TXT"},
        {"a+b,c;d=e[f]g.txt", "A_B_C_~1.TXT"},
        {"archive.tar.gz", "ARCHIV~1.GZ"},
        {"notes.text", "NOTES~1.TEX"},
        {".bashrc", "BASHRC~1"}}},
      {"names outside code page 850 and not UTF-8",
       {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xFF\xFE.txt", "caf\xC3\xA9.txt"},
       {{"\xE6\x97\xA5\xE6\x9C\xAC.txt", "__~1.TXT"},
        {"\xFF\xFE.txt", "__~2.TXT"},
        {"caf\xC3\xA9.txt", "CAF\x90.TXT"}}},
      {"device names",
       {"con.txt", "NUL", "aux"},
       {{"con.txt", "CON~1.TXT"}, {"NUL", "NUL~1"}, {"aux", "AUX~1"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(namesOf(c.hosts), c.expected) << c.what;
}

TEST(AliasTable, TwelveNamesWithOnePrefixCountOnPastNine) {
  std::vector<std::string> hosts;
  for (int i = 1; i <= 12; ++i)
    hosts.push_back("verylongname" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt");
  const auto names = namesOf(hosts);
  EXPECT_EQ(names.at("verylongname01.txt"), "VERYLO~1.TXT");
  EXPECT_EQ(names.at("verylongname09.txt"), "VERYLO~9.TXT");
  EXPECT_EQ(names.at("verylongname10.txt"), "VERYL~10.TXT");
  EXPECT_EQ(names.at("verylongname12.txt"), "VERYL~12.TXT");
}

TEST(AliasTable, TheOrderOfTheListingDoesNotMatter) {
  std::vector<std::string> hosts = {
      "readme.txt",        "Readme.txt",        "README.TXT", "Long name one.txt",
      "Long name two.txt", "long NAME one.txt", "x",          ".hidden"};
  const auto expected = namesOf(hosts);
  std::mt19937 random(7);  // NOLINT(cert-msc51-cpp): the same orders every run
  for (int round = 0; round < 20; ++round) {
    std::shuffle(hosts.begin(), hosts.end(), random);
    EXPECT_EQ(namesOf(hosts), expected);
  }
}

TEST(AliasTable, NamesStickAndAreNeverGivenToAnotherFile) {
  AliasTable table;
  table.update(listingOf({"Long name one.txt", "Long name two.txt", "README.TXT", "readme.txt"}));
  const auto before = shortNames(table);
  ASSERT_EQ(before.at("Long name one.txt"), "LONGNA~1.TXT");

  // Both ~1 files and the upper-case README go; nothing is renumbered.
  table.update(listingOf({"Long name two.txt", "readme.txt"}));
  EXPECT_EQ(shortNames(table),
            (std::map<std::string, std::string>{{"Long name two.txt", "LONGNA~2.TXT"},
                                                {"readme.txt", "README~1.TXT"}}));
  EXPECT_FALSE(table.findShort("LONGNA~1.TXT")->present);

  // New names take fresh numbers and leave the names of gone files alone.
  table.update(listingOf({"Long name two.txt", "readme.txt", "Long name three.txt", "ReadMe.TXT"}));
  const auto after = shortNames(table);
  EXPECT_EQ(after.at("Long name three.txt"), "LONGNA~3.TXT");
  EXPECT_EQ(after.at("ReadMe.TXT"), "README~2.TXT");
  EXPECT_EQ(table.hostName(*table.findShort("README.TXT")), "README.TXT");

  // A gone file that comes back has its name again.
  table.update(listingOf({"Long name one.txt"}));
  EXPECT_EQ(shortNames(table),
            (std::map<std::string, std::string>{{"Long name one.txt", "LONGNA~1.TXT"}}));
}

TEST(AliasTable, ClaimTakesTheAskedNameOnlyWhenNoOtherHostNameHadIt) {
  AliasTable table;
  table.update(listingOf({"scrivold.bfr", "Some long name.txt"}));
  table.update(listingOf({"Some long name.txt"}));  // scrivold.bfr is gone
  EXPECT_EQ(AliasTable::shortName(table.claim("SCRIVOLD.BFR", "SCRIVOLD.BFR", EntryKind::file)),
            "SCRIVO~1.BFR");
  EXPECT_EQ(AliasTable::shortName(table.claim("NEW.TXT", "NEW.TXT", EntryKind::file)), "NEW.TXT");
}

// A host name found ignoring case, made of characters that take up to three bytes in UTF-8:
// every byte length a code page 850 name can have is looked at.
TEST(AliasTable, ANameOfThreeByteCharactersIsFoundIgnoringCase) {
  std::string host = "a";
  std::string upper = "A";
  for (int i = 0; i < 9; ++i) {
    host += "\xE2\x96\x93";  // U+2593, 0xB2 in code page 850
    upper += "\xB2";
  }
  AliasTable table;
  table.update(listingOf({host, "b"}));
  const AliasTable::Entry* match = nullptr;
  EXPECT_EQ(table.findHostIgnoringCase(upper, match), 1u);
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(table.hostName(*match), host);
  EXPECT_EQ(table.countPresentIgnoringCase(upper), 1u);
}

TEST(AliasTable, LinksAndSpecialFilesGetNoName) {
  AliasTable table;
  table.update(listingOf({"README.TXT"}, EntryKind::other));
  EXPECT_EQ(table.findShort("README.TXT"), nullptr);
  EXPECT_EQ(table.size(), 0u);
}

// The naming rules written the plain way, as a check on the table's quick one: each listing's
// new names in byte order, those that show as themselves first (the ones already in upper case
// before the others), then each of the rest with the lowest number whose alias no name has ever
// had, tried one by one.
class PlainNames {
 public:
  void update(std::vector<std::string> listing) {
    std::sort(listing.begin(), listing.end());
    listing.erase(std::unique(listing.begin(), listing.end()), listing.end());
    std::vector<std::string> fresh;
    for (const auto& host : listing)
      if (!names_.contains(host)) fresh.push_back(host);
    for (bool alreadyUpper : {true, false}) {
      for (const auto& host : fresh) {
        const auto natural = naturalShortName(host);
        if (names_.contains(host) || !natural) continue;
        if ((cp850::toUtf8(*natural) == host) != alreadyUpper || taken_.contains(*natural))
          continue;
        give(host, *natural);
      }
    }
    for (const auto& host : fresh) {
      if (names_.contains(host)) continue;
      std::uint32_t number = 1;
      while (taken_.contains(aliasName(aliasBasis(host), number))) ++number;
      give(host, aliasName(aliasBasis(host), number));
    }
  }
  void claim(const std::string& shortName, const std::string& host) {
    if (names_.contains(host)) return;
    if (!taken_.contains(shortName)) return give(host, shortName);
    std::uint32_t number = 1;
    while (taken_.contains(aliasName(aliasBasis(host), number))) ++number;
    give(host, aliasName(aliasBasis(host), number));
  }
  const std::map<std::string, std::string>& names() const { return names_; }

 private:
  void give(const std::string& host, const std::string& shortName) {
    names_[host] = shortName;
    taken_.insert(shortName);
  }
  std::map<std::string, std::string> names_;
  std::set<std::string> taken_;
};

// A directory as people fill them: case twins, long names that share their beginnings (whose
// aliases meet once the base is cut for a longer number), names that look like aliases, names
// outside code page 850 or not UTF-8, leading dots, device names.
std::vector<std::string> generatedDirectory(std::mt19937& random) {
  static const char* const kStems[] = {"report",
                                       "Report",
                                       "REPORT",
                                       "reportquarter",
                                       "reportrevised",
                                       "report Q",
                                       "REPOR~1",
                                       "repor~12",
                                       "Qu",
                                       "quarterly report",
                                       "x",
                                       "X",
                                       "a b",
                                       "con",
                                       "\xE6\x97\xA5\xE6\x9C\xAC",
                                       "caf\xC3\xA9",
                                       "\xFF\xFE",
                                       ".hidden",
                                       "Long file name",
                                       "longfi~3",
                                       "LONGFI~1",
                                       "f.o.o"};
  static const char* const kExtensions[] = {".txt", ".TXT", "", ".text", ".tar.gz", ".", ".Txt"};
  std::vector<std::string> names;
  const int count = 300 + static_cast<int>(random() % 1500);
  for (int i = 0; i < count; ++i) {
    std::string name = kStems[random() % std::size(kStems)];
    if (random() % 2) name += std::to_string(random() % 300);
    name += kExtensions[random() % std::size(kExtensions)];
    names.push_back(name);
  }
  return names;
}

std::map<std::string, std::string> everyName(const AliasTable& table,
                                             const std::map<std::string, std::string>& hosts) {
  std::map<std::string, std::string> out;
  for (const auto& [host, name] : hosts)
    if (const auto* entry = table.findHost(host))
      out[host] = std::string(AliasTable::shortName(*entry));
  return out;
}

TEST(AliasTable, GivesTheNamesThatThePlainRulesGiveFirstAndOnLaterListings) {
  // A fixed seed: the same directories on every run, so that a failure can be repeated.
  std::mt19937 random(19);  // NOLINT(cert-msc51-cpp)
  for (int round = 0; round < 40; ++round) {
    auto names = generatedDirectory(random);
    AliasTable table;
    PlainNames plain;
    // A first listing (the table knows no name: its quick path), then names that come and go,
    // with names the program made itself between.
    const auto half = static_cast<std::ptrdiff_t>(names.size() / 2);
    const std::vector<std::string> first(names.begin(), names.begin() + half);
    table.update(listingOf(first));
    plain.update(first);
    ASSERT_EQ(everyName(table, plain.names()), plain.names()) << "round " << round;
    table.claim("SCRIVOLD.BFR", "SCRIVOLD.BFR", EntryKind::file);
    plain.claim("SCRIVOLD.BFR", "SCRIVOLD.BFR");
    table.claim("REPOR~13.TXT", "made here", EntryKind::file);
    plain.claim("REPOR~13.TXT", "made here");
    std::shuffle(names.begin(), names.end(), random);
    const auto quarter = static_cast<std::ptrdiff_t>(names.size() / 4);
    const std::vector<std::string> later(names.begin() + quarter, names.end());
    table.update(listingOf(later));
    plain.update(later);
    table.update(listingOf(names));
    plain.update(names);
    ASSERT_EQ(everyName(table, plain.names()), plain.names()) << "round " << round;
  }
}

// A first listing of thousands of new names, as a large directory has, sorted by other means
// than a few hundred are: the same names as the plain rules give.
TEST(AliasTable, AListingOfThousandsOfNewNamesGetsTheNamesThePlainRulesGive) {
  std::mt19937 random(23);  // NOLINT(cert-msc51-cpp): the same directory every run
  std::vector<std::string> names;
  while (names.size() < 6000) {
    const auto more = generatedDirectory(random);
    names.insert(names.end(), more.begin(), more.end());
  }
  AliasTable table;
  PlainNames plain;
  table.update(listingOf(names));
  plain.update(names);
  EXPECT_EQ(everyName(table, plain.names()), plain.names());
}

}  // namespace
}  // namespace fp::disk
