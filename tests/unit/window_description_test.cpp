#include "ui/window_description.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace quorvel {
namespace {

TEST(MainWindowDescription, WindowThenElementsAsDesigned) {
  struct Row {
    std::string_view name;
    ElementKind kind;
    std::uint32_t number;
    int left, top, width, height;
    bool tab_stop;
  } expected[] = {
      {"", ElementKind::kTopLevelWindow, 1375797249u, 50, 50, 373, 174, false},
      {"\xB1\xEA\xC7\xA9" "1", ElementKind::kBannerLabel, 369173121u, 16, 8, 336, 80, false},
      {"\xB0\xB4\xC5\xA5" "1", ElementKind::kPushButton, 369164291u, 208, 96, 88, 32, true},
      {"\xB1\xE0\xBC\xAD\xBF\xF2" "1", ElementKind::kNumberBox, 369164290u, 56, 96, 120, 24, true},
  };
  ASSERT_EQ(kMainWindowDescription.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const ElementDescription& e = kMainWindowDescription[i];
    EXPECT_EQ(e.name, expected[i].name);
    EXPECT_EQ(e.kind, expected[i].kind);
    EXPECT_EQ(e.number, expected[i].number);
    EXPECT_EQ(e.left, expected[i].left);
    EXPECT_EQ(e.top, expected[i].top);
    EXPECT_EQ(e.width, expected[i].width);
    EXPECT_EQ(e.height, expected[i].height);
    EXPECT_EQ(e.tab_stop, expected[i].tab_stop);
    EXPECT_TRUE(e.visible);
    EXPECT_TRUE(e.enabled);
    EXPECT_EQ(e.tab_order, 0);
  }
  EXPECT_EQ(kMainWindowDescription[0].text, "Quorvel   BY:Tarnwick");
  EXPECT_EQ(kMainWindowDescription[2].text, "\xBB\xF1\xC8\xA1");  // 获取
  EXPECT_EQ(kMainWindowDescription[3].text, "57319");
  EXPECT_EQ(kMainWindowDescription[1].text, "");
  EXPECT_EQ(kBannerFeedbackMessage, 0x8075u);
}

TEST(MainWindowDescription, ElementsDoNotOverlap) {
  for (std::size_t a = 1; a < kMainWindowDescription.size(); ++a) {
    for (std::size_t b = a + 1; b < kMainWindowDescription.size(); ++b) {
      const ElementDescription& p = kMainWindowDescription[a];
      const ElementDescription& q = kMainWindowDescription[b];
      const bool apart = p.left + p.width <= q.left || q.left + q.width <= p.left ||
                         p.top + p.height <= q.top || q.top + q.height <= p.top;
      EXPECT_TRUE(apart) << a << " and " << b;
    }
  }
}


std::string FromCodePage936(std::string_view text) {
  iconv_t converter = iconv_open("UTF-8", "CP936");
  std::string in(text), out(text.size() * 3, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t from_left = in.size(), to_left = out.size();
  const std::size_t converted = iconv(converter, &from, &from_left, &to, &to_left);
  iconv_close(converter);
  if (converted == static_cast<std::size_t>(-1)) return "(not code page 936)";
  out.resize(out.size() - to_left);
  return out;
}

TEST(MainWindowDescription, EveryTextHasTheSameCharactersInUtf8) {
  for (const ElementDescription& element : kMainWindowDescription) {
    SCOPED_TRACE(element.number);
    EXPECT_EQ(InUtf8(element.text), FromCodePage936(element.text));
  }
  EXPECT_EQ(InUtf8(kNumberBoxAccessibleName), FromCodePage936(kNumberBoxAccessibleName));
  EXPECT_EQ(InUtf8(kButtonCaption), "获取");
  // A code page 936 text the table does not know gives nothing.
  EXPECT_EQ(InUtf8(kBannerName), "");
}

}  // namespace
}  // namespace quorvel
