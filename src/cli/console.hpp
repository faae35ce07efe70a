#pragma once

#include <iostream>
#include <string_view>

namespace korvel::cli {

// Console conventions of the command handlers: progress lines on standard
// output (silenced by quiet), verbose lines on standard output (shown with
// verbose, even when quiet), errors and warnings on standard error. Every line
// is ended and flushed.
class Console {
public:
    Console(bool verbose, bool quiet) : verbose_(verbose), quiet_(quiet) {}

    bool verbose() const { return verbose_; }
    bool quiet() const { return quiet_; }

    template <typename... Parts>
    void progress(const Parts&... parts) const {
        if (!quiet_) {
            line(std::cout, parts...);
        }
    }

    template <typename... Parts>
    void detail(const Parts&... parts) const {
        if (verbose_) {
            line(std::cout, parts...);
        }
    }

    // An "Error: " line, printed whatever the flags.
    template <typename... Parts>
    void error(const Parts&... parts) const {
        line(std::cerr, "Error: ", parts...);
    }

    // A "Warning: " line, printed whatever the flags.
    template <typename... Parts>
    void warning(const Parts&... parts) const {
        line(std::cerr, "Warning: ", parts...);
    }

private:
    template <typename... Parts>
    static void line(std::ostream& out, const Parts&... parts) {
        (out << ... << parts) << '\n';
        out.flush();
    }

    bool verbose_;
    bool quiet_;
};

}  // namespace korvel::cli
