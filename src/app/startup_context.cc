/*
 * Assembles the start-up data in steps, where the first failure ends the build and its message is
 * passed on. The threaded variant shares a job on the caller's stack with the new thread and needs
 * no lock, because the caller reads the result only after the join.
 */
#include "app/startup_context.h"

#include <pthread.h>

namespace quillmere::app {

Result<StartupContext> build_startup_context(std::span<const EmbeddedAsset> page_assets) {
  Result<AppConfig> config = parse_configuration(compiled_configuration());
  if (!config) return fail(config.error());
  Result<AccessControl> access =
      AccessControl::resolve(compiled_permission_definitions(), compiled_capability());
  if (!access) return fail(access.error());
  AssetSet assets(page_assets);
  for (const WindowConfig& window : config.value().windows) {
    // Pages are configured without the leading slash that lookups use: "index.html" is sought as
    // "/index.html". A missing page stops start-up here instead of giving a 404 later.
    if (assets.find("/" + window.page) == nullptr) {
      return fail("the page " + window.page + " of window " + window.label + " is not embedded");
    }
  }
  // Copied before `config` is moved from below; the context holds the package both inside its
  // config and on its own.
  PackageInfo package = config.value().package;
  return StartupContext{std::move(config).value(), assets, std::move(access).value(),
                        std::move(package), default_window_icon()};
}

namespace {

struct StartupJob {
  std::span<const EmbeddedAsset> page_assets;
  std::optional<Result<StartupContext>> result;
};

void* run_startup_job(void* raw) {
  auto* job = static_cast<StartupJob*>(raw);
  // Linux allows 15 characters in a thread name, which this one fills exactly; a longer name would
  // be refused.
  pthread_setname_np(pthread_self(), "startup-context");
  job->result.emplace(build_startup_context(job->page_assets));
  return nullptr;
}

}  // namespace

std::optional<Result<StartupContext>> build_startup_context_on_own_thread(
    std::span<const EmbeddedAsset> page_assets) {
  StartupJob job{page_assets, std::nullopt};
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return std::nullopt;
  pthread_t thread;
  // If the stack size is refused, no thread is created. The attributes can be destroyed in either
  // case, as a running thread no longer needs them.
  bool started = pthread_attr_setstacksize(&attributes, kStartupStackSize) == 0 &&
                 pthread_create(&thread, &attributes, run_startup_job, &job) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) return std::nullopt;
  pthread_join(thread, nullptr);
  return std::move(job.result);
}

}  // namespace quillmere::app
