// The faces of a dressed window's controls: push buttons and edit boxes ask this style for
// their pixels, which the painter computes from the skin; their texts are Qt's.
#pragma once

#include <QProxyStyle>

#include "skinlib/format/skin_format.h"

namespace quorvel {

// The window's skin, shared by its frame and its controls' style.
struct SkinLook {
  qskin::Theme theme;
};

class SkinStyle : public QProxyStyle {
 public:
  // The look stays the caller's and must outlive the style.
  explicit SkinStyle(const SkinLook& look);

  void polish(QWidget* widget) override;
  void unpolish(QWidget* widget) override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override;

 private:
  void DrawButton(const QStyleOption& option, QPainter& painter, const QWidget* widget) const;
  void DrawEditBox(const QStyleOption& option, QPainter& painter) const;

  const SkinLook& look_;
};

// The edge of a client-edge edit box on Windows (SM_CXEDGE), which the skin keeps.
inline constexpr int kSkinEditEdge = 2;

}  // namespace quorvel
