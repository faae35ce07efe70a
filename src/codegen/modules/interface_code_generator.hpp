#pragma once

// The interface generator: one SystemVerilog interface definition becomes one
// self-contained C++ header holding a plain struct in korvel::sim with the
// interface's parameters as constants, its signals as four-state members with
// next-state buffers, the buffer methods every model class offers, empty eval()
// and eval_ff(), one reference view per modport and the interface's functions,
// defined in the struct body.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "korvel/ir/interface.hpp"

namespace korvel::codegen {

class InterfaceCodeGenerator {
public:
    std::string generate_header(const ir::Interface& iface) const;
    std::string generate_includes() const;
    std::string generate_parameters(const ir::Interface& iface) const;
    std::string generate_signals(const ir::Interface& iface) const;
    std::string generate_next_buffers(const ir::Interface& iface) const;
    std::string generate_commit_registers(const ir::Interface& iface) const;
    std::string generate_initialize_next_buffers(const ir::Interface& iface) const;
    std::string generate_modports(const ir::Interface& iface) const;
    std::string generate_functions(const ir::Interface& iface) const;

    // One parameter line; without a known value a comment line stands in, so
    // that a use of the constant fails to compile instead of reading a wrong value.
    static std::string generate_parameter_line(const std::string& name, std::optional<std::int64_t> value,
                                               bool is_local);
    static std::string to_pascal_case(const std::string& name);
    static std::string get_cpp_type_for_width(std::uint32_t width);
    static std::string direction_to_string(ir::SignalDirection direction);

    bool write_header(const ir::Interface& iface, const std::filesystem::path& path) const;
    bool write_to_directory(const ir::Interface& iface, const std::filesystem::path& directory) const;
};

}  // namespace korvel::codegen
