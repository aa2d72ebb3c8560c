#include "app/bridge_scripts.h"

#include <nlohmann/json.hpp>

#include "app/command_handler.h"

namespace quillmere::app {

namespace {

// Both worlds name the events the same way; the detail is "<id>:<text>".
constexpr std::string_view kEventNames = R"js(
  const CALL = 'quillmere-bridge-call';
  const ANSWER = 'quillmere-bridge-answer';
)js";

std::string js_string(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

}  // namespace

std::string host_object_script() {
  std::string script = "(() => {\n  'use strict';";
  script += kEventNames;
  script += R"js(
  if (Object.prototype.hasOwnProperty.call(window, 'quillmereHost')) return;
  const pending = new Map();
  let lastId = 0;
  document.addEventListener(ANSWER, (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const cut = detail.indexOf(':');
    const id = Number(detail.slice(0, cut));
    const settle = pending.get(id);
    if (!settle) return;
    pending.delete(id);
    let envelope;
    try {
      envelope = JSON.parse(detail.slice(cut + 1));
    } catch (error) {
      settle.reject('the host answered with malformed JSON');
      return;
    }
    if (envelope.ok) settle.resolve(envelope.value);
    else settle.reject(envelope.value);
  });
  function invoke(name, args, options) {
    return new Promise((resolve, reject) => {
      let message;
      try {
        message = JSON.stringify({ name: String(name), args: args === undefined ? {} : args });
      } catch (error) {
        reject('the arguments of ' + String(name) + ' cannot be sent as JSON');
        return;
      }
      const id = ++lastId;
      pending.set(id, { resolve, reject });
      document.dispatchEvent(new CustomEvent(CALL, { detail: id + ':' + message }));
    });
  }
  Object.defineProperty(window, 'quillmereHost', {
    value: Object.freeze({ invoke }),
    enumerable: false, writable: false, configurable: false,
  });
})();
)js";
  return script;
}

std::string relay_script(std::string_view app_origin) {
  std::string refusal = not_allowed_message("\x01");
  size_t hole = refusal.find('\x01');
  std::string script = "(() => {\n  'use strict';";
  script += kEventNames;
  script += "  const APP_ORIGIN = " + js_string(app_origin) + ";\n";
  script += "  const REFUSED_BEFORE = " + js_string(refusal.substr(0, hole)) + ";\n";
  script += "  const REFUSED_AFTER = " + js_string(refusal.substr(hole + 1)) + ";\n";
  script += "  const handler = window.webkit.messageHandlers." + std::string(kBridgeHandlerName) + ";\n";
  script += R"js(
  const answer = (id, envelope) =>
    document.dispatchEvent(new CustomEvent(ANSWER, { detail: id + ':' + envelope }));
  const rejection = (value) => JSON.stringify({ ok: false, value: String(value) });
  document.addEventListener(CALL, (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const cut = detail.indexOf(':');
    const id = detail.slice(0, cut);
    const message = detail.slice(cut + 1);
    if (location.origin !== APP_ORIGIN) {
      let name = '';
      try { name = String(JSON.parse(message).name); } catch (error) { /* named below */ }
      answer(id, rejection(REFUSED_BEFORE + name + REFUSED_AFTER));
      return;
    }
    handler.postMessage(message).then(
      (envelope) => answer(id, envelope),
      (error) => answer(id, rejection(error && error.message ? error.message : error)));
  });
})();
)js";
  return script;
}

std::string dialog_service_script() {
  return R"js((() => {
  'use strict';
  const host = window.quillmereHost;
  if (!host) return;
  const text = (message) => (message === undefined ? '' : String(message));
  window.alert = (message) => {
    host.invoke('dialog.message', { message: text(message) }).catch(() => {});
  };
  window.confirm = (message) => host.invoke('dialog.confirm', { message: text(message) });
})();
)js";
}

}  // namespace quillmere::app
