#include "platform/gtk/bridge/endpoint.h"

#include <webkit2/webkit2.h>

#include "bridge/frame_format.h"

#include "platform/gtk/scheme_reply.h"

namespace quillmere::gtk {

namespace {

constexpr const char* kEndpointKey = "quillmere-bridge-endpoint";

using Shared = std::shared_ptr<const BridgeEndpoint>;

// The whole body; nothing when it cannot be read. WebKit hands it over as a
// seekable stream in memory, so its size is known before it is read.
std::optional<std::string> read_body(WebKitURISchemeRequest* request) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  std::string body;
  if (stream == nullptr) return body;
  std::unique_ptr<GInputStream, decltype(&g_object_unref)> owned(stream, g_object_unref);
  size_t expected = 0;
  if (G_IS_SEEKABLE(stream) && g_seekable_can_seek(G_SEEKABLE(stream)) &&
      g_seekable_seek(G_SEEKABLE(stream), 0, G_SEEK_END, nullptr, nullptr)) {
    expected = static_cast<size_t>(g_seekable_tell(G_SEEKABLE(stream)));
    g_seekable_seek(G_SEEKABLE(stream), 0, G_SEEK_SET, nullptr, nullptr);
  }
  // No call is longer; one that claims to be is not read.
  if (!bridge::framed_length_allowed(expected)) return std::nullopt;
  // One read more than expected sees the end (or a stream that can't seek).
  constexpr size_t kChunk = 1 << 20;
  bool failed = false;
  for (;;) {
    size_t used = body.size();
    size_t want = used < expected ? expected - used + 1 : kChunk;
    body.resize(used + want);
    gsize got = 0;
    if (!g_input_stream_read_all(stream, body.data() + used, want, &got, nullptr, nullptr)) {
      failed = true;
      break;
    }
    body.resize(used + got);
    if (got < want) break;
    if (!bridge::framed_length_allowed(body.size())) {
      failed = true;
      break;
    }
  }
  if (failed) return std::nullopt;
  return body;
}

std::optional<std::string_view> header(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  if (value == nullptr) return std::nullopt;
  return value;
}

}  // namespace

const BridgeEndpoint* bridge_endpoint_of(WebKitWebView* view) {
  if (view == nullptr) return nullptr;
  auto* shared = static_cast<Shared*>(g_object_get_data(G_OBJECT(view), kEndpointKey));
  return shared ? shared->get() : nullptr;
}

void attach_bridge_endpoint(WebKitWebView* view, Shared endpoint) {
  g_object_set_data_full(G_OBJECT(view), kEndpointKey, new Shared(std::move(endpoint)),
                         [](gpointer owned) { delete static_cast<Shared*>(owned); });
}

void serve_bridge_request(WebKitURISchemeRequest* request, bridge::SchemeRoute route,
                          std::string_view policy) {
  if (route != bridge::SchemeRoute::bridge_call) {
    finish_scheme_request(request, app::error_response(405, "Method Not Allowed", policy));
    return;
  }
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const BridgeEndpoint* endpoint = bridge_endpoint_of(view);
  const char* view_uri = view ? webkit_web_view_get_uri(view) : nullptr;
  bridge::BridgeCaller caller{endpoint != nullptr, view_uri ? view_uri : "",
                              webkit_uri_scheme_request_get_uri(request), header(request, "Origin"),
                              header(request, "Referer")};
  if (bridge::check_bridge_caller(caller, endpoint ? endpoint->app_origin : "") !=
      bridge::CallerVerdict::allowed) {
    finish_scheme_request(request, app::error_response(403, "Forbidden", policy));
    return;
  }

  // A body too large to hold, or memory running out while it is decoded,
  // answers the call; the program and the user's text go on.
  std::optional<std::string> posted;
  Result<bridge::BridgeCall> call = fail("bridge call failed: out of memory or bad data");
  try {
    posted = read_body(request);
    if (posted) call = bridge::decode_framed_call(*posted, endpoint->window_label, true);
  } catch (...) {
  }
  if (!posted) {
    finish_scheme_request(request, app::error_response(400, "Bad Request", policy));
    return;
  }
  posted.reset();
  // The page settles a call sent as bytes by its own request, not by id.
  std::string id = call ? call.value().id : "null";
  auto respond = [request = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), id = std::move(id),
                  policy = std::string(policy)](app::Answer answer) {
    finish_scheme_request(
        request, app::json_response(bridge::encode_envelope(std::move(answer), id), policy));
    g_object_unref(request);
  };
  if (!call) {
    respond(app::reject_with(call.error()));
    return;
  }
  endpoint->bridge->deliver(std::move(call).value(), std::move(respond));
}

}  // namespace quillmere::gtk
