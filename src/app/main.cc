#include "app/run_application.h"

#ifdef QUILLMERE_AUTOMATION
#include <cstring>

// The test program: WebKitWebDriver starts it with --automation.
int main(int argc, char** argv) {
  bool automation = false;
  for (int i = 1; i < argc; ++i) automation = automation || std::strcmp(argv[i], "--automation") == 0;
  quillmere::app::run_application(automation);
}
#else
int main() { quillmere::app::run_application(); }
#endif
