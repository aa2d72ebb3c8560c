// The bridge's extension in the web process: the relay's shared-memory
// road (message_format.h). It offers two functions, in the bridge's own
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
#include <JavaScriptCore/JavaScript.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/origin.h"
#include "encoding/utf16_halves.h"
#include "encoding/utf16_to_utf8.h"
#include "platform/gtk/bridge/message_format.h"
#include "platform/gtk/bridge/shared_memory.h"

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

// The envelope of the reply to a sent call, or null with `failure` set to
// why there is none.
GBytes* reply_envelope(GObject* page, GAsyncResult* result, std::string& failure) {
  GError* error = nullptr;
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, &error);
  GBytes* envelope = reply ? envelope_of(reply) : nullptr;
  if (envelope == nullptr) failure = error ? error->message : "the bridge's answer is malformed";
  g_clear_error(&error);
  if (reply) g_object_unref(reply);
  return envelope;
}

void on_reply(GObject* page, GAsyncResult* result, gpointer data) {
  auto* done = static_cast<JSCValue*>(data);
  std::string failure;
  if (GBytes* envelope = reply_envelope(page, result, failure)) {
    answer_with(done, envelope);
    g_bytes_unref(envelope);
  } else {
    answer_failure(done, failure.c_str());
  }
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

// ---- callWithTexts, through JavaScriptCore's C interface ----
// Only the C interface reaches a string's UTF-16 units, which are written
// as UTF-8 straight into the shared file: one pass to size it, one to fill
// it, and no copy between.

// A string value as held by the C interface, released with its owner.
class HeldString {
 public:
  HeldString(JSContextRef context, JSValueRef value)
      : string_(JSValueToStringCopy(context, value, nullptr)) {}
  HeldString(HeldString&& other) noexcept : string_(std::exchange(other.string_, nullptr)) {}
  HeldString(const HeldString&) = delete;
  HeldString& operator=(const HeldString&) = delete;
  ~HeldString() {
    if (string_ != nullptr) JSStringRelease(string_);
  }

  std::span<const uint16_t> units() const {
    if (string_ == nullptr) return {};
    return {JSStringGetCharactersPtr(string_), JSStringGetLength(string_)};
  }

 private:
  JSStringRef string_;
};

// A JavaScript array's items, or nothing when `value` is not an array.
std::optional<std::vector<JSValueRef>> items_of(JSContextRef context, JSValueRef value) {
  if (!JSValueIsArray(context, value)) return std::nullopt;
  JSObjectRef array = JSValueToObject(context, value, nullptr);
  JSStringRef name = JSStringCreateWithUTF8CString("length");
  double count = JSValueToNumber(context, JSObjectGetProperty(context, array, name, nullptr), nullptr);
  JSStringRelease(name);
  std::vector<JSValueRef> items;
  for (unsigned index = 0; index < count; ++index) {
    items.push_back(JSObjectGetPropertyAtIndex(context, array, index, nullptr));
  }
  return items;
}

// A string's units, held, in one or two runs with their lengths in UTF-8
// (encoding/utf16_halves.h), or nothing when `value` is not a string or is
// not well-formed (it would change on the way).
struct Encodable {
  HeldString string;
  encoding::Utf16Halves halves;
};

std::optional<Encodable> encodable(JSContextRef context, JSValueRef value) {
  if (!JSValueIsString(context, value)) return std::nullopt;
  HeldString string(context, value);
  std::optional<encoding::Utf16Halves> halves = encoding::measure_halves(string.units());
  if (!halves) return std::nullopt;
  return Encodable{std::move(string), std::move(*halves)};
}

// The relay's done function, kept from the call to its answer.
struct HeldDone {
  JSGlobalContextRef context;
  JSObjectRef function;
};

void settle(HeldDone* done, const char* envelope, const char* reason) {
  JSContextRef context = done->context;
  JSValueRef arguments[2];
  size_t count = 1;
  if (envelope != nullptr) {
    JSStringRef text = JSStringCreateWithUTF8CString(envelope);
    arguments[0] = JSValueMakeString(context, text);
    JSStringRelease(text);
  } else {
    JSStringRef why = JSStringCreateWithUTF8CString(reason);
    arguments[0] = JSValueMakeNull(context);
    arguments[1] = JSValueMakeString(context, why);
    JSStringRelease(why);
    count = 2;
  }
  JSObjectCallAsFunction(context, done->function, nullptr, count, arguments, nullptr);
  JSValueUnprotect(context, done->function);
  JSGlobalContextRelease(done->context);
  delete done;
}

void on_framed_reply(GObject* page, GAsyncResult* result, gpointer data) {
  auto* done = static_cast<HeldDone*>(data);
  std::string failure;
  if (GBytes* envelope = reply_envelope(page, result, failure)) {
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(envelope, &size));
    settle(done, std::string(bytes, size).c_str(), nullptr);  // the C interface wants it ended
    g_bytes_unref(envelope);
  } else {
    settle(done, nullptr, failure.c_str());
  }
}

JSValueRef call_with_texts(JSContextRef context, JSObjectRef function, JSObjectRef, size_t count,
                           const JSValueRef arguments[], JSValueRef*) {
  JSValueRef not_sent = JSValueMakeBoolean(context, false);
  if (count < 3 || !JSValueIsObject(context, arguments[2])) return not_sent;
  JSObjectRef done = JSValueToObject(context, arguments[2], nullptr);
  if (done == nullptr || !JSObjectIsFunction(context, done)) return not_sent;
  std::string frame_uri;
  WebKitWebPage* page =
      app_page(static_cast<PageFunctions*>(JSObjectGetPrivate(function))->page_id, frame_uri);
  if (page == nullptr) return not_sent;
  auto parts = items_of(context, arguments[0]);
  auto texts = items_of(context, arguments[1]);
  if (!parts || !texts || parts->size() != texts->size() + 1) return not_sent;

  // The header: its parts with the texts' lengths in bytes between them.
  std::vector<Encodable> encoded;
  std::string header;
  size_t length = 0;
  for (size_t index = 0; index < parts->size(); ++index) {
    std::optional<Encodable> part = encodable(context, (*parts)[index]);
    if (!part) return not_sent;
    size_t at = header.size();
    header.resize(at + part->halves.utf8_length);
    encoding::write_utf8(part->string.units(), header.data() + at);
    if (index == texts->size()) break;
    std::optional<Encodable> text = encodable(context, (*texts)[index]);
    if (!text) return not_sent;
    header += std::to_string(text->halves.utf8_length);
    length += text->halves.utf8_length;
    encoded.push_back(std::move(*text));
  }
  std::string trailer = "\n" + std::to_string(header.size());
  length += header.size() + trailer.size();
  SealedFileWriter writer(length);
  encoding::Utf8Sink sink = [&writer](size_t at, std::string_view bytes) {
    return writer.write_at(at, bytes);
  };
  size_t at = 0;
  bool written = true;
  for (const Encodable& text : encoded) {
    written = written && encoding::write_halves_at(text.halves, at, sink);
    at += text.halves.utf8_length;
  }
  written = written && writer.write_at(at, header) && writer.write_at(at + header.size(), trailer);
  OwnedFd file = written ? std::move(writer).seal() : OwnedFd();
  encoded.clear();
  if (!file.valid()) return not_sent;
  GUnixFDList* files = g_unix_fd_list_new();
  if (g_unix_fd_list_append(files, file.get(), nullptr) != 0) {
    g_object_unref(files);
    return not_sent;
  }
  GVariant* parameters = g_variant_new("(st)", frame_uri.c_str(), static_cast<guint64>(length));
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(kFramedMessage, parameters, files);
  g_object_unref(files);
  JSValueProtect(context, done);
  auto* held = new HeldDone{JSGlobalContextRetain(JSContextGetGlobalContext(context)), done};
  webkit_web_page_send_message_to_view(page, message, nullptr, on_framed_reply, held);
  return JSValueMakeBoolean(context, true);
}

// callWithTexts as a function object that knows its page.
JSObjectRef new_call_with_texts(JSContextRef context, guint64 page_id) {
  static JSClassRef kind = [] {
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "callWithTexts";
    definition.callAsFunction = call_with_texts;
    definition.finalize = [](JSObjectRef object) {
      delete static_cast<PageFunctions*>(JSObjectGetPrivate(object));
    };
    return JSClassCreate(&definition);
  }();
  return JSObjectMake(context, kind, new PageFunctions{page_id});
}

// `call` through GLib's interface, `callWithTexts` through the C one, on
// one object under the global name.
void install_functions(JSCContext* context, JSGlobalContextRef global_context, guint64 page_id) {
  JSCValue* functions = jsc_value_new_object(context, nullptr, nullptr);
  JSCValue* call = jsc_value_new_function(
      context, "call", G_CALLBACK(call_inline), new PageFunctions{page_id},
      [](gpointer owned) { delete static_cast<PageFunctions*>(owned); }, G_TYPE_BOOLEAN, 2,
      JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  jsc_value_object_define_property_data(functions, "call", JSC_VALUE_PROPERTY_ENUMERABLE, call);
  g_object_unref(call);
  JSCValue* global = jsc_context_get_global_object(context);
  jsc_value_object_define_property_data(global, settings->global_name.c_str(),
                                        static_cast<JSCValuePropertyFlags>(0), functions);
  g_object_unref(global);
  g_object_unref(functions);

  JSStringRef global_name = JSStringCreateWithUTF8CString(settings->global_name.c_str());
  JSValueRef installed = JSObjectGetProperty(
      global_context, JSContextGetGlobalObject(global_context), global_name, nullptr);
  JSStringRelease(global_name);
  JSObjectRef object = JSValueToObject(global_context, installed, nullptr);
  if (object == nullptr) return;
  JSStringRef name = JSStringCreateWithUTF8CString("callWithTexts");
  JSObjectSetProperty(global_context, object, name, new_call_with_texts(global_context, page_id),
                      kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete, nullptr);
  JSStringRelease(name);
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
  // The same world's context for the C interface; GLib's has no way to it.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSGlobalContextRef global_context = webkit_frame_get_javascript_context_for_script_world(frame, world);
  G_GNUC_END_IGNORE_DEPRECATIONS
  install_functions(context, global_context, webkit_web_page_get_id(page));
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
