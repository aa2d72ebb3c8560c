/*
 * Hands the command line to run_application, which ends the process itself.
 */
#include "main/run_application.h"

int main(int argc, char** argv) { quillmere::main::run_application(argc, argv); }
