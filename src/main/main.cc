#include "app/run_application.h"

int main(int argc, char** argv) { quillmere::app::run_application(argc, argv); }
