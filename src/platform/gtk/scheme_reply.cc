/*
 * Wraps the answer's body in a stream that borrows its memory, attaches status, type and headers,
 * and finishes the request with it.
 */
#include "platform/gtk/scheme_reply.h"

#include <webkit2/webkit2.h>

namespace quillmere::gtk {

void finish_scheme_request(WebKitURISchemeRequest* request, app::SchemeResponse answer) {
  // On the heap because the stream may be read after this function returns; the free function
  // deletes the string with the last reference to `bytes`.
  auto* body = new std::string(std::move(answer.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); },
      body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, answer.status, answer.reason.c_str());
  webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  // After the loop, so this type replaces a Content-Type copied from `answer.headers`.
  soup_message_headers_set_content_type(headers, answer.content_type.c_str(), nullptr);
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace quillmere::gtk
