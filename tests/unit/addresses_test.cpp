#include "links/addresses.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace quorvel {
namespace {

std::string Expected(const std::string& host, const std::string& n) {
  return "http://" + host + "/headimg_dl?bs=" + n + "&dst_uin=" + n + "&src_uin=" + n +
         "&fid=" + n + "&spec=100&url_enc=0&referer=bu_interface&term_type=PC";
}

TEST(ComposeAvatarAddress, NumberTextStandsUnchangedInAllFourPlaces) {
  struct Case { const char* label; std::string number; } cases[] = {
      {"initial text", "57319"},
      {"blanks and letters", " 12 ab "},
      {"ampersand and quotes", "1&2\"3\""},
      {"percent sequences", "%20%00%zz"},
      {"GBK bytes", "\xBB\xF1\xC8\xA1" "5"},
      {"control bytes", "\t\r\n\x01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ComposeAvatarAddress("q.qlogo.cn", c.number), Expected("q.qlogo.cn", c.number));
  }
}

TEST(ComposeAvatarAddress, EmptyTextLeavesEachKeyFollowedByTheNextAmpersand) {
  EXPECT_EQ(ComposeAvatarAddress("q.qlogo.cn", ""),
            "http://q.qlogo.cn/headimg_dl?bs=&dst_uin=&src_uin=&fid="
            "&spec=100&url_enc=0&referer=bu_interface&term_type=PC");
}

TEST(ComposeAvatarAddress, GrowsWithAVeryLongText) {
  const std::string number(1 << 20, '7');
  const Text address = ComposeAvatarAddress(kAvatarHost, number);
  EXPECT_EQ(address.size(), Expected(std::string(kAvatarHost), "").size() + 4 * number.size());
  EXPECT_EQ(address, Expected(std::string(kAvatarHost), number));
}

// The first line of the source tree's file that begins with `start`, or "".
std::string LineStartingWith(const char* file_name, const std::string& start) {
  std::ifstream file(std::string(QUORVEL_SOURCE_DIR) + "/" + file_name);
  for (std::string line; std::getline(file, line);) {
    if (line.rfind(start, 0) == 0) return line;
  }
  return "";
}

// What lies between the first two `delimiter`s after `from`, or "".
std::string Quoted(const std::string& line, std::size_t from, char delimiter) {
  const std::size_t open = line.find(delimiter, from);
  const std::size_t close = open == std::string::npos ? open : line.find(delimiter, open + 1);
  return close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

// The default that the README's table of settings gives the variable.
std::string DocumentedDefault(const std::string& variable) {
  const std::string start = "| `" + variable + "`";
  return Quoted(LineStartingWith("README.md", start), start.size(), '`');
}

// The default that the build gives the cache variable.
std::string CMakeDefault(const std::string& variable) {
  const std::string start = "set(" + variable + " ";
  return Quoted(LineStartingWith("cmake/link_settings.cmake", start), start.size(), '"');
}

// "http://" and a host name of dot-separated labels: no port, path, query or fragment.
::testing::AssertionResult IsHttpAndAHostAlone(std::string_view address) {
  constexpr std::string_view scheme = "http://";
  if (address.substr(0, scheme.size()) != scheme) {
    return ::testing::AssertionFailure() << address << " does not begin with " << scheme;
  }
  const std::string_view host = address.substr(scheme.size());
  std::size_t label = 0;
  for (std::size_t i = 0; i <= host.size(); ++i) {
    const char c = i < host.size() ? host[i] : '.';
    if (c == '.') {
      if (label == 0) return ::testing::AssertionFailure() << address << ": an empty host label";
      label = 0;
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-') {
      ++label;
    } else {
      return ::testing::AssertionFailure() << address << ": '" << c << "' after the host";
    }
  }
  return ::testing::AssertionSuccess();
}

struct BuildSetting {
  const char* variable;
  std::string_view built;  // what the program carries
  std::string_view asked;  // what this build was configured with
};
const BuildSetting kBuildSettings[] = {
    {"QUORVEL_AVATAR_HOST", kAvatarHost, QUORVEL_AVATAR_HOST},
    {"QUORVEL_HOME_PAGE", kHomePageAddress, QUORVEL_HOME_PAGE},
};

TEST(BuildSettings, TheReadmeDocumentsTheDefaultsOfTheBuild) {
  for (const BuildSetting& setting : kBuildSettings) {
    SCOPED_TRACE(setting.variable);
    const std::string documented = DocumentedDefault(setting.variable);
    EXPECT_FALSE(documented.empty()) << "no row in the README's table of settings";
    EXPECT_EQ(CMakeDefault(setting.variable), documented);
  }
}

TEST(BuildSettings, ABuildWithTheDefaultsCarriesTheDocumentedValues) {
  int checked = 0;
  for (const BuildSetting& setting : kBuildSettings) {
    SCOPED_TRACE(setting.variable);
    // A build configured with a value of its own carries that value instead.
    if (setting.asked != CMakeDefault(setting.variable)) continue;
    EXPECT_EQ(setting.built, DocumentedDefault(setting.variable));
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "this build sets both addresses itself";
}

TEST(BuildSettings, HomePageAndAvatarHostAreHttpAndAHostAlone) {
  EXPECT_TRUE(IsHttpAndAHostAlone(kHomePageAddress));
  EXPECT_TRUE(IsHttpAndAHostAlone("http://" + std::string(kAvatarHost)));
  // The check itself tells a host alone from anything more or less.
  for (const char* refused : {"http://www.tarnwick.example/", "http://a.example/index.html",
                              "http://a.example:8080", "http://a.example?x", "https://a.example",
                              "http://", "http://a..example", "www.tarnwick.example"}) {
    EXPECT_FALSE(IsHttpAndAHostAlone(refused)) << refused;
  }
  EXPECT_TRUE(IsHttpAndAHostAlone("http://www.tarnwick.example"));
}

TEST(ComposeOpenerCommandLine, PrefixThenAddressUnquoted) {
  EXPECT_EQ(kOpenerCommandPrefix.size(), 41u);
  EXPECT_EQ(ComposeOpenerCommandLine(""), "rundll32.exe url.dll,FileProtocolHandler ");
  EXPECT_EQ(ComposeOpenerCommandLine("http://a b/\"c\"&d"),
            "rundll32.exe url.dll,FileProtocolHandler http://a b/\"c\"&d");
}

}  // namespace
}  // namespace quorvel
