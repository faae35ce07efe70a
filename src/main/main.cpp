// The `korvel` program. Its global allocation functions come from mimalloc, except in
// a sanitizer build, where they must stay the sanitizer's.
#ifndef KORVEL_SANITIZE
#include <mimalloc-new-delete.h>
#endif

#include <pthread.h>

#include <exception>
#include <iostream>

#include "cli/application.hpp"

namespace {

// The command runs on a thread with a large stack: the front end's nesting limits keep
// every recursive walk bounded, and this leaves ample room for them whatever the frame
// sizes of the build (sanitizer builds use several times more stack per call). Only the
// pages actually used are ever committed.
constexpr std::size_t command_stack_size = std::size_t(1) << 30;

struct Invocation {
    int argc;
    char** argv;
    int exit_code = 1;
};

int run_application(int argc, char** argv) {
    try {
        korvel::cli::Application application;
        return application.run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "Error: " << error.what() << std::endl;
        return 1;
    }
}

void* run_invocation(void* data) {
    auto* invocation = static_cast<Invocation*>(data);
    invocation->exit_code = run_application(invocation->argc, invocation->argv);
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    Invocation invocation{argc, argv};
    pthread_attr_t attributes;
    pthread_t thread;
    bool started = pthread_attr_init(&attributes) == 0 &&
                   pthread_attr_setstacksize(&attributes, command_stack_size) == 0 &&
                   pthread_create(&thread, &attributes, run_invocation, &invocation) == 0;
    if (!started) return run_application(argc, argv);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return invocation.exit_code;
}
