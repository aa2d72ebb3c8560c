/*
 * Sets up a web view's side of the bridge and answers its script messages. Installation adds the
 * scripts, then builds one endpoint that the scheme road, the message road and the handler here
 * all use. A script message is decoded in on_message, queued through deliver(), and answered by a
 * callback that may run after the handler has returned.
 */
#include "platform/gtk/bridge/host_bridge.h"

#include <webkit2/webkit2.h>

#include "app/scheme_response.h"
#include "bridge/request.h"
#include "bridge/scripts.h"
#include "platform/gtk/bridge/endpoint.h"
#include "platform/gtk/bridge/message_road.h"

namespace quillmere::gtk {

namespace {

// The view is a plain pointer with no reference taken; the endpoint is shared, so it stays valid
// for as long as this state does.
struct HandlerState {
  WebKitWebView* view;
  std::shared_ptr<const BridgeEndpoint> endpoint;
};

// A null `world` puts the script in the page's main world. The manager holds its own reference, so
// the local one is dropped.
void add_script(WebKitUserContentManager* manager, const std::string& source, const char* world) {
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr)
            : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto* state = static_cast<HandlerState*>(data);
  // The relay has checked the origin; the view's address is checked again
  // in case a navigation raced the message.
  const char* uri = webkit_web_view_get_uri(state->view);
  // The verdict is not acted on here: it goes into decode_call with the text, so a refusal travels
  // back as an ordinary answer.
  const BridgeEndpoint& endpoint = *state->endpoint;
  bool from_app_origin = uri != nullptr && app::is_on_origin(uri, endpoint.app_origin);

  // Stays empty when the message is not a string; the decoder then gets the empty text.
  std::string posted;
  if (jsc_value_is_string(message)) {
    char* text = jsc_value_to_string(message);
    posted = text;
    g_free(text);
  }
  Result<bridge::BridgeCall> call =
      bridge::decode_call(posted, endpoint.window_label, from_app_origin);
  // The answer's JS string must live in the message's own context.
  JSCContext* context = jsc_value_get_context(message);
  // When decoding fails, the id is looked for in the raw text, so that the rejection can still
  // name its call.
  std::string id = call ? call.value().id : bridge::call_id_of(posted);
  // Holds its own references to the context and the reply, since the answer can come after
  // WebKit's have gone. It releases both at its end, so it must run exactly once: a second run
  // would use freed objects, and no run would leak them.
  auto respond = [context = JSC_CONTEXT(g_object_ref(context)),
                  reply = webkit_script_message_reply_ref(reply),
                  id = std::move(id)](app::Answer answer) {
    std::string envelope = bridge::encode_envelope(std::move(answer), id);
    // Wraps the envelope without copying it; the string outlives the wrapper, which is released
    // two lines on.
    GBytes* bytes = g_bytes_new_static(envelope.data(), envelope.size());
    JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  };
  if (!call) {
    respond(app::reject_with(call.error()));
    return TRUE;
  }
  endpoint.bridge->deliver(std::move(call).value(), std::move(respond));
  return TRUE;
}

}  // namespace

void install_host_bridge(WebKitUserContentManager* manager, WebKitWebView* view,
                         bridge::Bridge& bridge, HostBridgeSetup setup) {
  std::string world(bridge::kBridgeWorldName);
  std::string handler(bridge::kBridgeHandlerName);
  add_script(manager, bridge::relay_script(setup.app_origin), world.c_str());
  // Bytes go over the app's own scheme; a page served elsewhere (the
  // development server) sends every call as a script message.
  std::string byte_endpoint;
  if (setup.app_origin == app::kAppOrigin) {
    byte_endpoint = setup.app_origin + std::string(bridge::kBridgePath);
  }
  add_script(manager, bridge::host_object_script(setup.app_origin, byte_endpoint), nullptr);
  for (const std::string& script : setup.page_scripts) add_script(manager, script, nullptr);

  // Moves the origin and the label out of `setup`, so the scripts above, which need the origin,
  // have to be built first.
  auto endpoint = std::make_shared<const BridgeEndpoint>(
      BridgeEndpoint{&bridge, std::move(setup.app_origin), std::move(setup.window_label)});
  attach_bridge_endpoint(view, endpoint);
  receive_bridge_messages(view);
  auto* state = new HandlerState{view, std::move(endpoint)};
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler.c_str(),
                                                                         world.c_str());
  // The detail after "::" limits the signal to messages posted to this handler's name. The state
  // is freed with the signal connection.
  std::string signal = "script-message-with-reply-received::" + handler;
  g_signal_connect_data(manager, signal.c_str(), G_CALLBACK(on_message), state,
                        [](gpointer owned, GClosure*) { delete static_cast<HandlerState*>(owned); },
                        GConnectFlags(0));
}

}  // namespace quillmere::gtk
