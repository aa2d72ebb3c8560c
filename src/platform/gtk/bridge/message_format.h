// The bridge's message road between the web process's extension and the
// UI process: each call is a WebKitUserMessage from the page to its view,
// answered by the message's reply. Small calls and answers travel inline;
// large ones as a shared file (shared_memory.h) in the message's fd list.
//
//   call, inline:   kCallMessage   ("s" frame address, "ay" the call's JSON text)
//   call, framed:   kFramedMessage ("s" frame address, "t" body length), fd 0 the
//                   body in the byte road's layout (bridge/frame_format.h)
//   answer, inline: kAnswerMessage ("ay" the envelope)
//   answer, shared: kAnswerMessage ("t" envelope length), fd 0 a sealed file
//
// The frame address is what the extension saw; the UI process checks it
// and its own view's address against the app's origin.
#pragma once

#include <cstddef>

namespace quillmere::gtk {

inline constexpr const char* kCallMessage = "quillmere-bridge-call";
inline constexpr const char* kFramedMessage = "quillmere-bridge-framed-call";
inline constexpr const char* kAnswerMessage = "quillmere-bridge-answer";

inline constexpr const char* kInlineCallType = "(say)";
inline constexpr const char* kFramedCallType = "(st)";
inline constexpr const char* kInlineAnswerType = "ay";
inline constexpr const char* kSharedAnswerType = "t";

// Answers at least this long go as a shared file: below it, copying them
// into the message costs less than a file.
inline constexpr size_t kSharedAnswerLength = 64 * 1024;

// What the UI process hands the extension when the web process starts
// ("(sss)"): the app's origin, the bridge's script world, and the name the
// extension's functions take in that world.
inline constexpr const char* kExtensionSettingsType = "(sss)";

}  // namespace quillmere::gtk
