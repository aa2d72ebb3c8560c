// Finishes a request on the app's scheme with a response built by the
// toolkit-free rules (app/scheme_response.h).
#pragma once

#include "app/scheme_response.h"

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace quillmere::gtk {

// Sends `response` as `request`'s answer; the body is moved, not copied.
void finish_scheme_request(WebKitURISchemeRequest* request, app::SchemeResponse response);

}  // namespace quillmere::gtk
