// The UI process's end of the bridge's message road (message_format.h):
// the calls the web process's extension sends from the page to its view.
//
// A call runs only when the view carries the bridge and both the view's
// address and the frame address the message names are on the app's
// origin; a framed call from anywhere else is refused before its file is
// read. A message of the bridge's that breaks its shape (parameters, file
// count, a file shorter than it claims, a body that breaks the byte
// road's layout) is answered "bridge message is malformed" and nothing
// runs. Answers keep their order through the bridge's queue.
#pragma once

#include <functional>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserMessage WebKitUserMessage;

namespace quillmere::gtk {

// Sends an answer back; the reply message may be floating.
using MessageReply = std::function<void(WebKitUserMessage* reply)>;

// Answers `message`, now or when its turn in the bridge's queue comes.
// False, without replying, for a message that is not the bridge's.
bool answer_bridge_message(WebKitWebView* view, WebKitUserMessage* message, MessageReply reply);

// Answers the bridge's messages to `view` from the page it shows.
void receive_bridge_messages(WebKitWebView* view);

}  // namespace quillmere::gtk
