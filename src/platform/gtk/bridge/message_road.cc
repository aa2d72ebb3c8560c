#include "platform/gtk/bridge/message_road.h"

#include <gio/gunixfdlist.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/frame_format.h"
#include "bridge/request.h"
#include "platform/gtk/bridge/endpoint.h"
#include "platform/gtk/bridge/message_format.h"
#include "platform/gtk/bridge/shared_memory.h"

namespace quillmere::gtk {

namespace {

GVariant* inline_bytes(std::string bytes) {
  auto* held = new std::string(std::move(bytes));
  GBytes* wrapped = g_bytes_new_with_free_func(
      held->data(), held->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); },
      held);
  GVariant* value = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, wrapped, TRUE);
  g_bytes_unref(wrapped);
  return value;
}

// The answer message: its envelope inline when short, else written out
// straight from its parts into a sealed file.
WebKitUserMessage* answer_message(app::Answer answer, std::string_view id) {
  bridge::EnvelopeEnds ends = bridge::envelope_ends(answer, id);
  size_t size = ends.head.size() + answer.json.size() + ends.tail.size();
  if (size >= kSharedAnswerLength) {
    OwnedFd file = sealed_file_with({ends.head, answer.json, ends.tail});
    GUnixFDList* files = file.valid() ? g_unix_fd_list_new() : nullptr;
    if (files != nullptr && g_unix_fd_list_append(files, file.get(), nullptr) == 0) {
      WebKitUserMessage* message =
          webkit_user_message_new_with_fd_list(kAnswerMessage, g_variant_new_uint64(size), files);
      g_object_unref(files);
      return message;
    }
    if (files != nullptr) g_object_unref(files);
  }
  return webkit_user_message_new(kAnswerMessage,
                                 inline_bytes(bridge::encode_envelope(std::move(answer), id)));
}

void reply_with(const MessageReply& reply, app::Answer answer, std::string_view id) {
  reply(answer_message(std::move(answer), id));
}

// The call a well-shaped message carries, with the caller's verdict.
Result<bridge::BridgeCall> call_of(WebKitUserMessage* message, const BridgeEndpoint& endpoint,
                                   bool allowed, bool framed, GVariant* parameters) {
  if (!framed) {
    GVariant* text = g_variant_get_child_value(parameters, 1);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_variant_get_fixed_array(text, &size, 1));
    std::string posted(data ? data : "", size);
    g_variant_unref(text);
    return bridge::decode_call(posted, endpoint.window_label, allowed);
  }
  GUnixFDList* files = webkit_user_message_get_fd_list(message);
  guint64 length = 0;
  g_variant_get_child(parameters, 1, "t", &length);
  // A claimed length is checked before the file is looked at, so a huge
  // sparse file costs nothing.
  if (files == nullptr || g_unix_fd_list_get_length(files) != 1 ||
      !bridge::framed_length_allowed(length)) {
    return fail("bridge message is malformed");
  }
  OwnedFd file(g_unix_fd_list_get(files, 0, nullptr));
  const char* body = file.valid() ? map_sealed_file(file.get(), length) : nullptr;
  if (body == nullptr) return fail("bridge message is malformed");
  // Unmapped however the decoding ends, a failed allocation included.
  std::unique_ptr<const char, std::function<void(const char*)>> mapped(
      body, [length](const char* view) { unmap_view(view, length); });
  return bridge::decode_framed_call(std::string_view(body, length), endpoint.window_label, true);
}

gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer) {
  g_object_ref(message);
  auto owned = std::shared_ptr<WebKitUserMessage>(
      message, [](WebKitUserMessage* held) { g_object_unref(held); });
  bool handled = answer_bridge_message(view, message, [owned](WebKitUserMessage* reply) {
    webkit_user_message_send_reply(owned.get(), reply);
  });
  return handled ? TRUE : FALSE;
}

// The answer to a call that could not be decoded for want of memory.
constexpr char kCallFailed[] = "bridge call failed: out of memory or bad data";

void answer_call(WebKitWebView* view, WebKitUserMessage* message, bool framed,
                 const MessageReply& reply) {
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (parameters == nullptr ||
      !g_variant_is_of_type(parameters,
                            G_VARIANT_TYPE(framed ? kFramedCallType : kInlineCallType))) {
    reply_with(reply, app::reject_with("bridge message is malformed"), "null");
    return;
  }
  const BridgeEndpoint* endpoint = bridge_endpoint_of(view);
  const char* view_uri = webkit_web_view_get_uri(view);
  const char* frame_uri = nullptr;
  g_variant_get_child(parameters, 0, "&s", &frame_uri);
  bridge::BridgeCaller caller{endpoint != nullptr, view_uri ? view_uri : "", frame_uri,
                              std::nullopt, std::nullopt};
  bool allowed = bridge::check_bridge_caller(caller, endpoint ? endpoint->app_origin : "") ==
                 bridge::CallerVerdict::allowed;
  // A small call from elsewhere is decoded and refused by the bridge with
  // the command's own message, as on the script-message road; a framed one
  // is refused before its file is read, as on the byte road.
  if (endpoint == nullptr || (framed && !allowed)) {
    reply_with(reply, app::reject_with("Forbidden"), "null");
    return;
  }
  Result<bridge::BridgeCall> call = call_of(message, *endpoint, allowed, framed, parameters);
  if (!call) {
    reply_with(reply, app::reject_with(call.error()), "null");
    return;
  }
  std::string id = call.value().id;
  endpoint->bridge->deliver(std::move(call).value(),
                            [reply, id = std::move(id)](app::Answer answer) {
                              reply_with(reply, std::move(answer), id);
                            });
}

}  // namespace

bool answer_bridge_message(WebKitWebView* view, WebKitUserMessage* message, MessageReply reply) {
  const char* name = webkit_user_message_get_name(message);
  bool framed = g_strcmp0(name, kFramedMessage) == 0;
  if (!framed && g_strcmp0(name, kCallMessage) != 0) return false;
  // Decoding a large call may run out of memory; the call is answered and
  // the program, with the user's text, goes on.
  try {
    answer_call(view, message, framed, reply);
  } catch (...) {
    try {
      reply_with(reply, app::reject_with(kCallFailed), "null");
    } catch (...) {
    }
  }
  return true;
}

void receive_bridge_messages(WebKitWebView* view) {
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

}  // namespace quillmere::gtk
