// StartupContext: everything the shell needs to build the application,
// assembled once before the event loop starts.
#pragma once

#include <optional>
#include <span>

#include "app/access_control.h"
#include "app/asset_set.h"
#include "app/configuration.h"
#include "app/window_icon.h"
#include "core/result.h"

namespace quillmere::app {

struct StartupContext {
  AppConfig config;
  AssetSet assets;
  AccessControl access;
  PackageInfo package;
  IconPixels icon;
};

// Parses the compiled-in configuration and access-control data and wraps
// the embedded page files. Runs on the start-up thread.
Result<StartupContext> build_startup_context(std::span<const EmbeddedAsset> page_assets);

// The stack size of the thread that builds the context.
inline constexpr size_t kStartupStackSize = 8 * 1024 * 1024;

// Builds the context on a new thread with an 8 MiB stack and waits for it.
// Nothing when the thread cannot be created.
std::optional<Result<StartupContext>> build_startup_context_on_own_thread(
    std::span<const EmbeddedAsset> page_assets);

}  // namespace quillmere::app
