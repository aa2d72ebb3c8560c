// The window `main` on Win32: its class, its size in physical pixels at
// the monitor's DPI, its minimum size and its icon. The web view fills its
// client area; the window knows nothing of it but the resize callback.
#pragma once

#include <windows.h>

#include <functional>

#include "app/configuration.h"

namespace quillmere::webview2 {

inline constexpr wchar_t kMainWindowClass[] = L"Quillmere.MainWindow";
// The icon resource the identity carries (src/main).
inline constexpr int kIconResource = 1;

// What the window tells its owner.
struct MainWindowEvents {
  std::function<void(RECT client)> resized;  // the client area's new bounds
};

// `logical` pixels at `dpi` (96 is 100 %).
int physical_pixels(int logical, UINT dpi);

// The outer size of a window of this class whose client area is
// `width` x `height` logical pixels at `dpi`.
SIZE outer_size_for_client(int width, int height, UINT dpi);

// Registers the window class with icon 1 of `instance`. Idempotent.
bool register_main_window_class(HINSTANCE instance);

// Creates the window (hidden) at the system's default place, sized for the
// configured client size at the DPI of the monitor it lands on. `events`
// must outlive it. Nothing when the system refuses.
HWND create_main_window(HINSTANCE instance, const app::WindowConfig& config,
                        MainWindowEvents* events);

}  // namespace quillmere::webview2
