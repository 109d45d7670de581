#include "ui/jpeg_picture.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace quorvel {

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf resume;
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->resume, 1);
}

void IgnoreJpegMessage(j_common_ptr) {}

// Pictures larger than this are refused rather than risking a huge allocation.
constexpr long kMaxPixels = 16L * 1024 * 1024;

}  // namespace

std::optional<Picture> DecodeJpeg(std::span<const std::uint8_t> bytes, std::uint8_t fourth) {
  if (bytes.empty()) return std::nullopt;
  Picture picture;  // made before setjmp, so a jump back leaves it intact
  std::vector<std::uint8_t> row;
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnJpegError;
  errors.base.output_message = IgnoreJpegMessage;
  if (setjmp(errors.resume) != 0) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
      static_cast<long>(info.image_width) * static_cast<long>(info.image_height) > kMaxPixels) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
#ifdef JCS_EXTENSIONS
  // Straight into the pixels' order, the fourth byte 255, by the same colour conversion.
  info.out_color_space = JCS_EXT_BGRA;
#else
  info.out_color_space = JCS_RGB;
#endif
  jpeg_start_decompress(&info);
  picture.width = static_cast<int>(info.output_width);
  picture.height = static_cast<int>(info.output_height);
  const std::size_t stride = static_cast<std::size_t>(picture.width) * 4;
  picture.bgrx.resize(stride * static_cast<std::size_t>(picture.height));
  if (info.output_components != 4) row.resize(static_cast<std::size_t>(picture.width) * 3);
  while (info.output_scanline < info.output_height) {
    std::uint8_t* out = picture.bgrx.data() + info.output_scanline * stride;
    if (info.output_components == 4) {
      JSAMPROW rows[1] = {out};
      jpeg_read_scanlines(&info, rows, 1);
      continue;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    for (int x = 0; x < picture.width; ++x) {
      out[x * 4 + 0] = row[x * 3 + 2];
      out[x * 4 + 1] = row[x * 3 + 1];
      out[x * 4 + 2] = row[x * 3 + 0];
      out[x * 4 + 3] = 255;
    }
  }
  if (fourth != 255) {
    for (std::size_t i = 3; i < picture.bgrx.size(); i += 4) picture.bgrx[i] = fourth;
  }
  // A truncated stream is padded by libjpeg with a warning; treat it as undecodable.
  const bool complete = errors.base.num_warnings == 0;
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (!complete) return std::nullopt;
  return picture;
}

}  // namespace quorvel
