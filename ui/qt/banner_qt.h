// The banner label: the carried picture tiled from its top-left corner, the window colour
// where no copy lands. The picture is decoded at the first paint and kept; a picture that
// fails to decode is dropped for good.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace quorvel {

class Banner : public QWidget {
 public:
  explicit Banner(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  enum class PictureState { kNotDecoded, kDecoded, kDropped };
  void DecodeOnce();

  PictureState picture_state_ = PictureState::kNotDecoded;
  std::vector<std::uint8_t> pixels_;  // the picture's, which it shows without a copy
  QImage picture_;
};

}  // namespace quorvel
