// The banner label. The picture is decoded at the first paint and kept until the label is
// destroyed; a picture that fails to decode is dropped for good.
#include "ui/win32/banner_win32.h"

#include <cstdint>
#include <optional>
#include <span>

#include "resources/resource_ids.h"
#include "ui/jpeg_picture.h"
#include "ui/layout.h"
#include "ui/win32/main_window_win32.h"
#include "ui/window_description.h"

namespace quorvel {

const char kBannerClassName[] = "QuorvelBanner";

namespace {

enum class PictureState { kNotDecoded, kDecoded, kDropped };

struct BannerState {
  PictureState picture_state = PictureState::kNotDecoded;
  HBITMAP bitmap = nullptr;
  int width = 0;
  int height = 0;
};

std::span<const std::uint8_t> BannerBytes() {
  const HMODULE module = GetModuleHandleA(nullptr);
  const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(QUORVEL_BANNER_ID), RT_RCDATA);
  const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return {};
  return {static_cast<const std::uint8_t*>(bytes), SizeofResource(module, found)};
}

HBITMAP MakeBitmap(const Picture& picture) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // top-down rows, as decoded
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (bitmap != nullptr) CopyMemory(pixels, picture.bgrx.data(), picture.bgrx.size());
  return bitmap;
}

void DecodeOnce(BannerState& state) {
  if (state.picture_state != PictureState::kNotDecoded) return;
  const std::optional<Picture> picture = DecodeJpeg(BannerBytes());
  state.bitmap = picture ? MakeBitmap(*picture) : nullptr;
  if (state.bitmap == nullptr) {
    state.picture_state = PictureState::kDropped;
    return;
  }
  state.width = picture->width;
  state.height = picture->height;
  state.picture_state = PictureState::kDecoded;
}

void OnPaint(HWND banner, BannerState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(banner, &paint);
  if (dc == nullptr) return;
  DecodeOnce(state);
  RECT client;
  GetClientRect(banner, &client);
  if (state.picture_state == PictureState::kDecoded) {
    HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(source, state.bitmap);
    const Rect repaint = {paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right,
                          paint.rcPaint.bottom};
    for (const Point& at : TileOrigins(client.right, client.bottom, state.width, state.height,
                                       repaint)) {
      BitBlt(dc, at.x, at.y, state.width, state.height, source, 0, 0, SRCCOPY);
      // What a copy covers is done; the background fills only what no copy covers.
      ExcludeClipRect(dc, at.x, at.y, at.x + state.width, at.y + state.height);
    }
    SelectObject(source, old);
    DeleteDC(source);
  }
  FillRect(dc, &paint.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
  EndPaint(banner, &paint);
}

LRESULT CALLBACK BannerProcedure(HWND banner, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = reinterpret_cast<BannerState*>(GetWindowLongPtrA(banner, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrA(banner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new BannerState));
      break;
    case WM_NCDESTROY:
      if (state != nullptr) {
        if (state->bitmap != nullptr) DeleteObject(state->bitmap);
        delete state;
        SetWindowLongPtrA(banner, GWLP_USERDATA, 0);
      }
      break;
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_PAINT:
      if (state != nullptr) {
        OnPaint(banner, *state);
        return 0;
      }
      break;
    case kBannerFeedbackMessage:
      RaiseBannerFeedback(static_cast<std::int32_t>(wparam), static_cast<std::int32_t>(lparam));
      return 0;
  }
  return DefWindowProcA(banner, message, wparam, lparam);
}

}  // namespace

bool RegisterBannerClass(HINSTANCE instance) {
  WNDCLASSEXA banner_class = {};
  banner_class.cbSize = sizeof banner_class;
  banner_class.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  banner_class.lpfnWndProc = BannerProcedure;
  banner_class.hInstance = instance;
  banner_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  banner_class.lpszClassName = kBannerClassName;
  return RegisterClassExA(&banner_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace quorvel
