// The bridge's extension in the web process: the relay's shared-memory
// road (bridge_message.h). It offers two functions, in the bridge's own
// isolated world of the main frame of a page on the app's origin only:
//
//   call(text, done)                 sends a call's JSON text inline
//   callWithTexts(headerParts, texts, done)
//                                    sends a framed call in a sealed
//                                    shared file: the texts as UTF-8, then
//                                    the header, headerParts joined by the
//                                    texts' lengths in bytes
//
// Each gives true when the call is sent; done(envelope) then receives the
// answer's envelope as a string, or done(null, reason) when no answer came.
// False, and done is never called, when it could not be sent: not the
// app's page, parts and texts that are not strings or do not pair up, a
// text that is not well-formed, no shared memory.
//
// Loaded by WebKit from the directory the UI process names; nothing here
// runs in the UI process.
#include <webkit2/webkit-web-extension.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/origin.h"
#include "platform/gtk/bridge_message.h"
#include "platform/gtk/shared_memory.h"

namespace quillmere::gtk {
namespace {

struct Settings {
  std::string app_origin;
  std::string global_name;
};

Settings* settings = nullptr;
WebKitWebExtension* extension = nullptr;

// The page a function was installed for, if it still shows the app.
WebKitWebPage* app_page(guint64 page_id, std::string& frame_uri) {
  WebKitWebPage* page = webkit_web_extension_get_page(extension, page_id);
  if (page == nullptr) return nullptr;
  const char* uri = webkit_web_page_get_uri(page);  // the main frame's
  if (uri == nullptr || !app::is_on_origin(uri, settings->app_origin)) return nullptr;
  frame_uri = uri;
  return page;
}

void answer_failure(JSCValue* done, const char* reason) {
  JSCContext* context = jsc_value_get_context(done);
  JSCValue* none = jsc_value_new_null(context);
  JSCValue* why = jsc_value_new_string(context, reason);
  JSCValue* result =
      jsc_value_function_call(done, JSC_TYPE_VALUE, none, JSC_TYPE_VALUE, why, G_TYPE_NONE);
  if (result) g_object_unref(result);
  g_object_unref(why);
  g_object_unref(none);
}

void answer_with(JSCValue* done, GBytes* envelope) {
  JSCValue* text = jsc_value_new_string_from_bytes(jsc_value_get_context(done), envelope);
  JSCValue* result = jsc_value_function_call(done, JSC_TYPE_VALUE, text, G_TYPE_NONE);
  if (result) g_object_unref(result);
  g_object_unref(text);
}

// The envelope a reply carries, inline or in a sealed file; null when the
// reply is not an answer.
GBytes* envelope_of(WebKitUserMessage* reply) {
  if (g_strcmp0(webkit_user_message_get_name(reply), kAnswerMessage) != 0) return nullptr;
  GVariant* parameters = webkit_user_message_get_parameters(reply);
  if (parameters == nullptr) return nullptr;
  if (g_variant_is_of_type(parameters, G_VARIANT_TYPE(kInlineAnswerType))) {
    return g_variant_get_data_as_bytes(parameters);
  }
  GUnixFDList* files = webkit_user_message_get_fd_list(reply);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE(kSharedAnswerType)) || files == nullptr ||
      g_unix_fd_list_get_length(files) != 1) {
    return nullptr;
  }
  OwnedFd file(g_unix_fd_list_get(files, 0, nullptr));
  auto length = static_cast<size_t>(g_variant_get_uint64(parameters));
  const char* view = file.valid() ? map_sealed_file(file.get(), length) : nullptr;
  if (view == nullptr) return nullptr;
  struct View {
    const char* data;
    size_t length;
  };
  return g_bytes_new_with_free_func(
      view, length,
      [](gpointer owned) {
        auto* mapped = static_cast<View*>(owned);
        unmap_view(mapped->data, mapped->length);
        delete mapped;
      },
      new View{view, length});
}

void on_reply(GObject* page, GAsyncResult* result, gpointer data) {
  auto* done = static_cast<JSCValue*>(data);
  GError* error = nullptr;
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, &error);
  GBytes* envelope = reply ? envelope_of(reply) : nullptr;
  if (envelope != nullptr) {
    answer_with(done, envelope);
    g_bytes_unref(envelope);
  } else {
    answer_failure(done, error ? error->message : "the bridge's answer is malformed");
  }
  g_clear_error(&error);
  if (reply) g_object_unref(reply);
  g_object_unref(done);
}

void send(WebKitWebPage* page, WebKitUserMessage* message, JSCValue* done) {
  webkit_web_page_send_message_to_view(page, message, nullptr, on_reply, g_object_ref(done));
}

// ---- the functions the relay sees ----

struct PageFunctions {
  guint64 page_id;
};

gboolean call_inline(JSCValue* text, JSCValue* done, gpointer data) {
  if (!jsc_value_is_function(done)) return FALSE;
  std::string frame_uri;
  WebKitWebPage* page = app_page(static_cast<PageFunctions*>(data)->page_id, frame_uri);
  if (page == nullptr || !jsc_value_is_string(text)) {
    return FALSE;
  }
  GBytes* bytes = jsc_value_to_string_as_bytes(text);
  GVariant* call = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes, TRUE);
  g_bytes_unref(bytes);
  send(page,
       webkit_user_message_new(kCallMessage, g_variant_new("(s@ay)", frame_uri.c_str(), call)),
       done);
  return TRUE;
}

// The number of UTF-16 units the UTF-8 `bytes` stand for: one per
// character, two for one beyond the Basic Multilingual Plane.
size_t utf16_units_of(std::string_view bytes) {
  size_t units = 0;
  for (unsigned char byte : bytes) units += ((byte & 0xC0) != 0x80) + (byte >= 0xF0);
  return units;
}

// A JavaScript array's items, or nothing when `value` is not an array.
std::optional<std::vector<JSCValue*>> items_of(JSCValue* value) {
  if (!jsc_value_is_array(value)) return std::nullopt;
  JSCValue* length = jsc_value_object_get_property(value, "length");
  int count = jsc_value_to_int32(length);
  g_object_unref(length);
  std::vector<JSCValue*> items;
  for (int index = 0; index < count; ++index) {
    items.push_back(jsc_value_object_get_property_at_index(value, static_cast<guint>(index)));
  }
  return items;
}

// A string as UTF-8, or nothing when it is not a string or does not
// convert whole (JavaScriptCore stops at an unpaired surrogate).
GBytes* utf8_of(JSCValue* text) {
  if (!jsc_value_is_string(text)) return nullptr;
  GBytes* bytes = jsc_value_to_string_as_bytes(text);
  JSCValue* length = jsc_value_object_get_property(text, "length");
  double units = jsc_value_to_double(length);
  g_object_unref(length);
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  if (units != static_cast<double>(utf16_units_of(std::string_view(data, size)))) {
    g_bytes_unref(bytes);
    return nullptr;
  }
  return bytes;
}

// Converting here takes about half the time the page's own encoder does,
// and the bytes are copied once, into the file.
gboolean call_with_texts(JSCValue* header_parts, JSCValue* texts_value, JSCValue* done,
                         gpointer data) {
  if (!jsc_value_is_function(done)) return FALSE;
  std::string frame_uri;
  WebKitWebPage* page = app_page(static_cast<PageFunctions*>(data)->page_id, frame_uri);
  if (page == nullptr) return FALSE;
  auto parts = items_of(header_parts);
  auto texts = items_of(texts_value);
  std::vector<GBytes*> encoded;
  std::string header;
  bool ok = parts && texts && parts->size() == texts->size() + 1;
  for (size_t index = 0; ok && index < parts->size(); ++index) {
    JSCValue* part = (*parts)[index];
    ok = jsc_value_is_string(part);
    if (!ok) break;
    char* text = jsc_value_to_string(part);
    header += text;
    g_free(text);
    if (index == texts->size()) break;
    GBytes* bytes = utf8_of((*texts)[index]);
    ok = bytes != nullptr;
    if (!ok) break;
    encoded.push_back(bytes);
    header += std::to_string(g_bytes_get_size(bytes));
  }
  for (auto* list : {&parts, &texts}) {
    if (*list) {
      for (JSCValue* item : **list) g_object_unref(item);
    }
  }
  OwnedFd file;
  size_t length = 0;
  std::string trailer = "\n" + std::to_string(header.size());
  if (ok) {
    std::vector<std::string_view> frame;
    for (GBytes* bytes : encoded) {
      gsize size = 0;
      frame.emplace_back(static_cast<const char*>(g_bytes_get_data(bytes, &size)), size);
    }
    frame.emplace_back(header);
    frame.emplace_back(trailer);
    for (std::string_view piece : frame) length += piece.size();
    file = sealed_file_with(frame);
  }
  for (GBytes* bytes : encoded) g_bytes_unref(bytes);
  if (!file.valid()) return FALSE;
  GUnixFDList* files = g_unix_fd_list_new();
  if (g_unix_fd_list_append(files, file.get(), nullptr) != 0) {
    g_object_unref(files);
    return FALSE;
  }
  GVariant* parameters = g_variant_new("(st)", frame_uri.c_str(), static_cast<guint64>(length));
  send(page, webkit_user_message_new_with_fd_list(kFramedMessage, parameters, files), done);
  g_object_unref(files);
  return TRUE;
}

void install_functions(JSCContext* context, guint64 page_id) {
  JSCValue* functions = jsc_value_new_object(context, nullptr, nullptr);
  auto add = [&](const char* name, GCallback callback, guint parameters) {
    auto* owner = new PageFunctions{page_id};
    GDestroyNotify release = [](gpointer owned) { delete static_cast<PageFunctions*>(owned); };
    JSCValue* function =
        parameters == 2
            ? jsc_value_new_function(context, name, callback, owner, release, G_TYPE_BOOLEAN, 2,
                                     JSC_TYPE_VALUE, JSC_TYPE_VALUE)
            : jsc_value_new_function(context, name, callback, owner, release, G_TYPE_BOOLEAN, 3,
                                     JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
    jsc_value_object_define_property_data(functions, name, JSC_VALUE_PROPERTY_ENUMERABLE, function);
    g_object_unref(function);
  };
  add("call", G_CALLBACK(call_inline), 2);
  add("callWithTexts", G_CALLBACK(call_with_texts), 3);
  JSCValue* global = jsc_context_get_global_object(context);
  jsc_value_object_define_property_data(global, settings->global_name.c_str(),
                                        static_cast<JSCValuePropertyFlags>(0), functions);
  g_object_unref(global);
  g_object_unref(functions);
}

// Each new document of the main frame, in the bridge's world, on the app's
// origin gets the functions; any other world, frame or page gets nothing.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  const char* uri = webkit_frame_get_uri(frame);
  if (!webkit_frame_is_main_frame(frame) || uri == nullptr ||
      !app::is_on_origin(uri, settings->app_origin)) {
    return;
  }
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  install_functions(context, webkit_web_page_get_id(page));
  g_object_unref(context);
}

}  // namespace
}  // namespace quillmere::gtk

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* user_data) {
  using namespace quillmere::gtk;
  auto* data = const_cast<GVariant*>(user_data);
  if (data == nullptr || !g_variant_is_of_type(data, G_VARIANT_TYPE(kExtensionSettingsType)))
    return;
  const char* origin = nullptr;
  const char* world_name = nullptr;
  const char* global_name = nullptr;
  g_variant_get(data, "(&s&s&s)", &origin, &world_name, &global_name);
  quillmere::gtk::extension = extension;
  settings = new Settings{origin, global_name};
  // Kept for the process's lifetime, as the world is.
  WebKitScriptWorld* world = webkit_script_world_new_with_name(world_name);
  g_signal_connect(world, "window-object-cleared", G_CALLBACK(on_window_object_cleared), nullptr);
}
