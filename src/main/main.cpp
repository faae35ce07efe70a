// The `korvel` program. Its global allocation functions come from mimalloc.
#include <mimalloc-new-delete.h>

#include <exception>
#include <iostream>

#include "cli/application.hpp"

int main(int argc, char** argv) {
    try {
        korvel::cli::Application application;
        return application.run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "Error: " << error.what() << std::endl;
        return 1;
    }
}
