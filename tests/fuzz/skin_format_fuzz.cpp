// The skin-file reader on any bytes: as a whole file, as decoded content, and as content
// packed into a well-formed container. It returns, reads nothing outside what it was given
// (the sanitizer watches the input's exact-size copy), and what it accepts is in range.
#include <lzma.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "skin_format.h"

namespace {

constexpr char kUntouched[] = "untouched";

qskin::Theme MarkedTheme() {
  qskin::Theme theme;
  qskin::set_defaults(theme);
  std::memcpy(theme.name, kUntouched, sizeof kUntouched);
  return theme;
}

void CheckAccepted(const qskin::Theme& theme) {
  const std::size_t name_length = strnlen(theme.name, sizeof theme.name);
  FUZZ_CHECK(name_length >= 1 && name_length <= qskin::kMaxNameBytes);
  for (std::size_t i = 0; i < name_length; ++i) {
    const auto byte = static_cast<unsigned char>(theme.name[i]);
    FUZZ_CHECK(byte >= 0x20 && byte != 0x7F);
  }
  for (int m = 0; m < qskin::metric_count; ++m) {
    const qskin::MetricInfo& info = qskin::metric_info(static_cast<qskin::Metric>(m));
    FUZZ_CHECK(theme.metric[m] >= info.min && theme.metric[m] <= info.max);
  }
  const bool has_texture = theme.texture_width != 0 || theme.texture_height != 0;
  FUZZ_CHECK(has_texture == (theme.texture != nullptr));
  if (has_texture) {
    FUZZ_CHECK(theme.texture_width >= 1 && theme.texture_width <= qskin::kMaxTextureSide);
    FUZZ_CHECK(theme.texture_height >= 1 && theme.texture_height <= qskin::kMaxTextureSide);
    const std::size_t pixels = std::size_t{theme.texture_width} * theme.texture_height;
    FUZZ_CHECK(pixels <= qskin::kMaxTexturePixels);
    unsigned sum = 0;
    for (std::size_t i = 0; i < pixels; ++i) sum += theme.texture[i];  // all of it is there
    (void)sum;
  }
}

// The outcome of one read: accepted themes are checked and released; a refused one must
// leave the caller's theme as it was.
qskin::Status CheckRead(qskin::Status status, qskin::Theme& theme) {
  if (status == qskin::Status::ok) {
    CheckAccepted(theme);
  } else {
    FUZZ_CHECK(std::strcmp(theme.name, kUntouched) == 0);
    FUZZ_CHECK(theme.texture == nullptr);
  }
  qskin::release(theme);
  return status;
}

// The content in a container as the generator writes one: the header, then the raw LZMA1
// stream (a small dictionary is enough for small content; the reader's larger one reads it).
std::vector<std::uint8_t> Pack(const std::uint8_t* content, std::size_t size) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, 0)) return {};
  options.dict_size = 4096;
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_alone_encoder(&stream, &options) != LZMA_OK) return {};
  std::vector<std::uint8_t> encoded(size + size / 2 + 1024);
  stream.next_in = content;
  stream.avail_in = size;
  stream.next_out = encoded.data();
  stream.avail_out = encoded.size();
  const lzma_ret finished = lzma_code(&stream, LZMA_FINISH);
  encoded.resize(encoded.size() - stream.avail_out);
  lzma_end(&stream);
  if (finished != LZMA_STREAM_END || encoded.size() < 13) return {};
  std::vector<std::uint8_t> file = {0x2E, 0x53, 0x48, 0x45, 0x00, 0x03};
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
  file.insert(file.end(), {qskin::kLzmaProperties, 0x00, 0x00, 0x80, 0x00});
  file.insert(file.end(), encoded.begin() + 13, encoded.end());  // the stream without its header
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bytes as a whole file.
  std::uint8_t* unpacked = nullptr;
  std::size_t unpacked_size = 0;
  const qskin::Status unpack_status = qskin::unpack(data, size, &unpacked, &unpacked_size);
  if (unpack_status == qskin::Status::ok) {
    FUZZ_CHECK(unpacked != nullptr);
    FUZZ_CHECK(size >= qskin::kHeaderSize);
    const std::uint32_t announced = std::uint32_t{data[6]} | std::uint32_t{data[7]} << 8 |
                                    std::uint32_t{data[8]} << 16 | std::uint32_t{data[9]} << 24;
    FUZZ_CHECK(unpacked_size == announced);
    FUZZ_CHECK(unpacked_size >= 1 && unpacked_size <= qskin::kMaxContentSize);
    unsigned sum = 0;
    for (std::size_t i = 0; i < unpacked_size; ++i) sum += unpacked[i];
    (void)sum;
  } else {
    FUZZ_CHECK(unpacked == nullptr && unpacked_size == 0);
  }
  std::free(unpacked);
  qskin::Theme theme = MarkedTheme();
  const qskin::Status load_status = CheckRead(qskin::load(data, size, theme), theme);
  if (unpack_status != qskin::Status::ok) FUZZ_CHECK(load_status == unpack_status);

  // The bytes as decoded content.
  theme = MarkedTheme();
  const qskin::Status parse_status = CheckRead(qskin::parse_content(data, size, theme), theme);

  // Content-like bytes packed into a container read as the content does.
  if (size >= 4 && std::memcmp(data, "QSKN", 4) == 0 && size <= 64 * 1024) {
    const std::vector<std::uint8_t> file = Pack(data, size);
    FUZZ_CHECK(!file.empty());
    theme = MarkedTheme();
    FUZZ_CHECK(CheckRead(qskin::load(file.data(), file.size(), theme), theme) == parse_status);
  }
  return 0;
}
