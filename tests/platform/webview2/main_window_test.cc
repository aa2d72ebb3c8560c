// The main window on Win32, under Wine on a private X display: its class,
// title, size at the monitor's DPI, minimum size and icon. The sizes at a
// DPI other than the display's come from the same computation.
#include <gtest/gtest.h>

#include <string>

#include "app/configuration.h"
#include "platform/webview2/main_window.h"

namespace quillmere::webview2 {
namespace {

app::WindowConfig configured_window() {
  Result<app::AppConfig> config = app::parse_configuration(app::compiled_configuration());
  EXPECT_TRUE(config);
  return config.value().windows.front();
}

SIZE frame_at(UINT dpi) {
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

TEST(MainWindow, ScalesItsLogicalSizeByTheDpi) {
  struct {
    UINT dpi;
    int width, height;          // the client area, physical pixels
    int min_width, min_height;  // the least client area
  } rows[] = {
      {96, 1180, 780, 720, 480},
      {144, 1770, 1170, 1080, 720},
      {192, 2360, 1560, 1440, 960},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.dpi);
    SIZE frame = frame_at(row.dpi);
    SIZE outer = outer_size_for_client(1180, 780, row.dpi);
    EXPECT_EQ(outer.cx - frame.cx, row.width);
    EXPECT_EQ(outer.cy - frame.cy, row.height);
    SIZE least = outer_size_for_client(720, 480, row.dpi);
    EXPECT_EQ(least.cx - frame.cx, row.min_width);
    EXPECT_EQ(least.cy - frame.cy, row.min_height);
  }
}

TEST(MainWindow, OpensAsConfiguredWithItsIconAndLeastSize) {
  app::WindowConfig config = configured_window();
  ASSERT_EQ(config.title, "Quillmere");
  HINSTANCE instance = GetModuleHandleW(nullptr);
  int resizes = 0;
  MainWindowEvents events{[&](RECT) { ++resizes; }};
  HWND window = create_main_window(instance, config, &events);
  ASSERT_NE(window, nullptr) << "os error " << GetLastError();
  ShowWindow(window, SW_SHOWNORMAL);

  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  EXPECT_STREQ(name, kMainWindowClass);
  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"Quillmere");

  UINT dpi = GetDpiForWindow(window);
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, physical_pixels(1180, dpi)) << "at " << dpi << " DPI";
  EXPECT_EQ(client.bottom, physical_pixels(780, dpi)) << "at " << dpi << " DPI";
  EXPECT_GT(resizes, 0);

  // What the system asks before the user drags the frame.
  MINMAXINFO limits{};
  SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  SIZE least = outer_size_for_client(720, 480, dpi);
  EXPECT_EQ(limits.ptMinTrackSize.x, least.cx);
  EXPECT_EQ(limits.ptMinTrackSize.y, least.cy);
  // No upper limit: the system's own maximum stays.
  EXPECT_GE(limits.ptMaxTrackSize.x, 0);

  LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);

  // The icon is the identity's icon 1, large and small.
  auto icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
  auto small_icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM));
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(small_icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(small_icon, &info));
  BITMAP bitmap{};
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  EXPECT_EQ(bitmap.bmWidth, GetSystemMetrics(SM_CXSMICON));
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);

  // Closing ends the loop with status 0.
  PostMessageW(window, WM_CLOSE, 0, 0);
  MSG message;
  int status = -1;
  for (;;) {
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      status = static_cast<int>(message.wParam);
      break;
    }
    if (got < 0) break;
    DispatchMessageW(&message);
  }
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
}  // namespace quillmere::webview2
