// The korvel-protect program.
#include <exception>
#include <iostream>

#include "protect_application.hpp"

// Construction happens inside the try as well, so an exception while options are registered still
// gives a message and status 1.
int main(int argc, char** argv) {
    try {
        korvel::protect::ProtectApplication application;
        return application.run(argc, argv, std::cout, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "Error: " << error.what() << std::endl;
        return 1;
    }
}
