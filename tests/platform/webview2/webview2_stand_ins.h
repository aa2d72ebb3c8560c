// Small stand-ins of the WebView2 SDK's interfaces: each records what the
// glue did to it and answers with what the test gave it. They live on the
// test's stack; reference counting is a formality.
#pragma once

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "WebView2.h"

namespace quillmere::webview2::testing {

// A copy the callee frees with CoTaskMemFree, as the SDK hands strings out.
inline HRESULT task_string(const std::wstring& text, LPWSTR* out) {
  // One extra wide character holds the terminator: on Windows, where wchar_t is two bytes, "GET"
  // takes (3 + 1) * 2 = 8 bytes.
  size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  // c_str() ends in a null character, so copying the full count brings the terminator along with
  // the text.
  std::memcpy(*out, text.c_str(), bytes);
  return S_OK;
}

template <typename Interface>
class StandIn : public Interface {
 public:
  // No other interface is on offer, not even IUnknown. Glue that asks for a newer version of the
  // same interface gets a null pointer and E_NOINTERFACE, the answer an older runtime would give.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are constants and nothing is deleted at Release, which is what lets these objects
  // be locals. In return, a holder's reference does not keep one alive: the object must outlast
  // every pointer to it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

// Only its address matters, since every method refuses. FakeEnvironment hands it out, and a test
// can compare that address with what FakeResourceRequested::response received.
class FakeResponse final : public StandIn<ICoreWebView2WebResourceResponse> {
 public:
  HRESULT STDMETHODCALLTYPE get_Content(IStream**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_StatusCode(int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_StatusCode(int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR) override { return E_NOTIMPL; }
};

// Records the response it is asked to make, body read whole.
class FakeEnvironment final : public StandIn<ICoreWebView2Environment> {
 public:
  // Holds copies of the arguments, so a test can read them after the call, when the caller's
  // stream and strings may be gone.
  struct Made {
    std::string body;
    int status = 0;
    std::wstring reason;
    std::wstring headers;
  };
  // Empty until a response is asked for, which keeps "none was made" apart from one made with an
  // empty body. A second request replaces the first.
  std::optional<Made> made;
  // Shared by every call to CreateWebResourceResponse, so two responses made here have the same
  // address.
  FakeResponse response;

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(
      IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
      ICoreWebView2WebResourceResponse** out) override {
    // The wide strings are built straight from the pointers, so reason and headers must both be
    // non-null and null-terminated; content is dereferenced below and must be a real stream too.
    Made record{{}, status, reason, headers};
    char buffer[4096];
    ULONG read = 0;
    // A stream at its end may still report success (S_FALSE counts as such), so the zero count is
    // what ends the loop. A memory stream of 10,000 bytes gives 4096, 4096, 1808 and then 0.
    // Reading starts at the stream's current position, and a failed read ends the loop with what
    // was gathered so far.
    while (SUCCEEDED(content->Read(buffer, sizeof buffer, &read)) && read > 0) {
      // Appends by count, so null bytes inside a body, as in an image, are kept.
      record.body.append(buffer, read);
    }
    made = record;
    *out = &response;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(
      ICoreWebView2NewBrowserVersionAvailableEventHandler*, EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
};

// A request with a fixed address and method. Each getter call allocates a new copy that the caller
// has to free; headers and content are refused, so glue under test can decide by address and
// method alone.
class FakeRequest final : public StandIn<ICoreWebView2WebResourceRequest> {
 public:
  FakeRequest(std::wstring uri, std::wstring method) : uri_(uri), method_(method) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return task_string(uri_, uri); }
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
    return task_string(method_, method);
  }
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Content(IStream**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders**) override {
    return E_NOTIMPL;
  }

 private:
  std::wstring uri_, method_;
};

// Carries one request to the glue's handler and keeps the response that the handler sets. It
// refers to the request without owning it, so the FakeRequest must be declared first and live
// longer.
class FakeResourceRequested final : public StandIn<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  explicit FakeResourceRequested(FakeRequest& request) : request_(request) {}
  // Stays null when the handler sets nothing, which in WebView2 means that the request goes on as
  // usual. The pointer is borrowed: no reference is taken.
  ICoreWebView2WebResourceResponse* response = nullptr;

  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    *request = &request_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* given) override {
    response = given;
    return S_OK;
  }
  // With no deferral to be had, the handler has to set its response before it returns.
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
  // Reports a document load whatever the address is, so a handler's treatment of images or scripts
  // cannot be told apart through this value.
  HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
    *context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
    return S_OK;
  }

 private:
  FakeRequest& request_;
};

// A navigation that the handler may stop. The test chooses the address and whether the user began
// it; the redirect flag and the id are the same for every instance.
class FakeNavigationStarting final : public StandIn<ICoreWebView2NavigationStartingEventArgs> {
 public:
  FakeNavigationStarting(std::wstring uri, bool user) : uri_(uri), user_(user) {}
  // False after the handler has run means that the navigation was let through.
  bool cancelled = false;

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return task_string(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override {
    *user = user_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) override {
    *redirected = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override {
    *cancel = cancelled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
    // BOOL is an int in which any non-zero value means true, so the test is against FALSE:
    // put_Cancel(2) cancels, where a comparison with TRUE would miss it.
    cancelled = cancel != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    *id = 1;
    return S_OK;
  }

 private:
  std::wstring uri_;
  BOOL user_;
};

// A page's wish to open a window. Read the two flags together: handled without a window given
// means that the glue took the request over and supplied no web view for it.
class FakeNewWindowRequested final : public StandIn<ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit FakeNewWindowRequested(std::wstring uri) : uri_(uri) {}
  bool handled = false;
  bool window_given = false;

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return task_string(uri_, uri); }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override {
    // Keeps only whether a window was supplied, not which one; get_NewWindow goes on answering
    // null even after this call. Passing null sets the flag back to false.
    window_given = window != nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) override {
    *window = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    *value = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override {
    *user = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures**) override {
    return E_NOTIMPL;
  }

 private:
  std::wstring uri_;
};

// One entry of the context menu, told apart by name and kind. The state setters accept any value
// and drop it, so the entry reads as enabled and unchecked whatever the glue sets.
class FakeMenuItem final : public StandIn<ICoreWebView2ContextMenuItem> {
 public:
  FakeMenuItem(std::wstring name, COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind)
      : name(name), kind_(kind) {}
  std::wstring name;

  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) override { return task_string(name, value); }
  // The label repeats the name, so a test cannot show by this item which of the two the glue
  // matched on.
  HRESULT STDMETHODCALLTYPE get_Label(LPWSTR* value) override { return task_string(name, value); }
  HRESULT STDMETHODCALLTYPE get_CommandId(INT32* value) override {
    *value = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ShortcutKeyDescription(LPWSTR* value) override {
    return task_string(L"", value);
  }
  HRESULT STDMETHODCALLTYPE get_Icon(IStream** value) override {
    *value = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND* value) override {
    *value = kind_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsEnabled(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_IsEnabled(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsChecked(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_IsChecked(BOOL* value) override {
    *value = FALSE;
    return S_OK;
  }
  // Refused for submenu kinds too: glue that walks into children must cope with the failure.
  HRESULT STDMETHODCALLTYPE get_Children(ICoreWebView2ContextMenuItemCollection**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_CustomItemSelected(ICoreWebView2CustomItemSelectedEventHandler*,
                                                   EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_CustomItemSelected(EventRegistrationToken) override {
    return E_NOTIMPL;
  }

 private:
  COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind_;
};

// The list that the glue edits in place: what is left in it after the handler has run is the menu
// the person would see.
class FakeMenuItems final : public StandIn<ICoreWebView2ContextMenuItemCollection> {
 public:
  // Borrowed pointers: the test owns the items and must keep them alive while the list is in use.
  std::vector<FakeMenuItem*> items;

  HRESULT STDMETHODCALLTYPE get_Count(UINT32* count) override {
    *count = static_cast<UINT32>(items.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index,
                                            ICoreWebView2ContextMenuItem** item) override {
    // The index is unsigned, so this one comparison covers the whole range; for an empty list
    // every index is refused and the out pointer is left as it was.
    if (index >= items.size()) return E_INVALIDARG;
    *item = items[index];
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 index) override {
    if (index >= items.size()) return E_INVALIDARG;
    // Later items move down by one: removing index 1 from {a, b, c} leaves c at index 1. A caller
    // going upwards must therefore stay at the same index after a removal, or go from the end.
    // Only the pointer is dropped; the item itself lives on.
    items.erase(items.begin() + index);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE InsertValueAtIndex(UINT32, ICoreWebView2ContextMenuItem*) override {
    return E_NOTIMPL;
  }
};

// Hands the glue the test's own list by reference, not a copy, so removals made through
// get_MenuItems show in the FakeMenuItems that the test holds. That list must outlive this object.
class FakeContextMenuRequested final
    : public StandIn<ICoreWebView2ContextMenuRequestedEventArgs> {
 public:
  explicit FakeContextMenuRequested(FakeMenuItems& items) : items_(items) {}
  // Stays false when the glue only edits the list, in which case WebView2 shows its own menu with
  // the items that remain.
  bool handled = false;

  HRESULT STDMETHODCALLTYPE get_MenuItems(ICoreWebView2ContextMenuItemCollection** items) override {
    *items = &items_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ContextMenuTarget(ICoreWebView2ContextMenuTarget**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Location(POINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_SelectedCommandId(INT32) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_SelectedCommandId(INT32*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    *value = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }

 private:
  FakeMenuItems& items_;
};

// A message posted by a page, with the address it came from, so that a handler's check of the
// source can be tried with any origin.
class FakeWebMessage final : public StandIn<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  // No `text`: the page posted something other than a string.
  FakeWebMessage(std::wstring source, std::optional<std::wstring> text)
      : source_(source), text_(text) {}

  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override {
    return task_string(source_, value);
  }
  // The JSON form is the same whatever was posted, so a test's text reaches the glue only through
  // TryGetWebMessageAsString.
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override {
    return task_string(L"{}", value);
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
    // WebView2 too answers E_INVALIDARG for a message that is not a string. An empty string is a
    // different case: it has a value and succeeds.
    if (!text_) {
      *value = nullptr;
      return E_INVALIDARG;
    }
    return task_string(*text_, value);
  }

 private:
  std::wstring source_;
  std::optional<std::wstring> text_;
};

// A download about to start, on which the glue can set two separate marks: cancelled stops the
// download, while handled hides the browser's default download display. Neither setter touches the
// other, so a test can check each one alone.
class FakeDownloadStarting final : public StandIn<ICoreWebView2DownloadStartingEventArgs> {
 public:
  bool cancelled = false;
  bool handled = false;

  // The operation is refused, so the glue has to decide without the download's address or size.
  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override {
    *value = cancelled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancelled = value != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    *value = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
};

}  // namespace quillmere::webview2::testing
