// Handing a local file to the desktop's own handler for its type.
#pragma once

#include <string>

#include "core/result.h"

typedef struct _GtkWindow GtkWindow;

namespace quillmere::gtk {

// Opens the file at the absolute `path` with the application the desktop
// associates with it, as a file: URI; `parent` may be null. The launch
// failure's message when no handler can take it.
Status show_file_on_desktop(GtkWindow* parent, const std::string& path);

}  // namespace quillmere::gtk
