// Overwriting secrets (session keys, plaintext, bearer keys, broker answers) before their
// memory is released, with libcrypto's cleanse so that the compiler cannot drop the writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::crypto {

// Overwrites the whole allocation (not only the bytes in use, so that nothing of an earlier,
// longer content survives), then empties the container.
void wipe(std::string& secret);
void wipe(std::vector<std::uint8_t>& secret);

// Wipes the string when the scope ends, on every path.
class WipeOnExit {
public:
    explicit WipeOnExit(std::string& secret) : secret_(secret) {}
    ~WipeOnExit() { wipe(secret_); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    std::string& secret_;
};

}  // namespace korvel::crypto
