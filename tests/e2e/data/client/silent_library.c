/* A shared library that is no VPI client: it has no vlog_startup_routines. */
int silent_library_answer(void) { return 42; }
