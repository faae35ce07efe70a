#include <iostream>

#include "cli/version.hpp"

int main() {
    std::cout << korvel::cli::version_text() << "\n";
    return 0;
}
