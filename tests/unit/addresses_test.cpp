#include "links/addresses.h"

#include <gtest/gtest.h>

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

TEST(BuildSettings, AvatarHostAndHomePage) {
  EXPECT_EQ(kAvatarHost, QUORVEL_AVATAR_HOST);
  EXPECT_EQ(kHomePageAddress, QUORVEL_HOME_PAGE);
  EXPECT_EQ(kHomePageAddress.substr(0, 7), "http://");
}

TEST(ComposeOpenerCommandLine, PrefixThenAddressUnquoted) {
  EXPECT_EQ(kOpenerCommandPrefix.size(), 41u);
  EXPECT_EQ(ComposeOpenerCommandLine(""), "rundll32.exe url.dll,FileProtocolHandler ");
  EXPECT_EQ(ComposeOpenerCommandLine("http://a b/\"c\"&d"),
            "rundll32.exe url.dll,FileProtocolHandler http://a b/\"c\"&d");
}

}  // namespace
}  // namespace quorvel
