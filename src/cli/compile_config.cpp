#include <fstream>

#include "cli/compile_command.hpp"

namespace korvel::cli {

namespace {

// Reads the members of the configuration root. Values of the expected types are
// stored; the first member of a wrong type is described in `problem`.
class ConfigReader {
public:
    explicit ConfigReader(const nlohmann::json& root) : root_(root) {}

    void read_top(std::string& top) {
        const nlohmann::json* top_module = member("top_module");
        const nlohmann::json* short_top = member("top");
        if (top_module != nullptr && top_module->is_string()) {
            top = top_module->get<std::string>();
        } else if (short_top != nullptr && short_top->is_string()) {
            top = short_top->get<std::string>();
        }
        expect(top_module, top_module == nullptr || top_module->is_string(), "\"top_module\" must be a string");
        expect(short_top, short_top == nullptr || short_top->is_string(), "\"top\" must be a string");
    }

    void read_defines(std::map<std::string, std::string>& defines) {
        const nlohmann::json* object = member("defines");
        if (object == nullptr || !object->is_object()) {
            expect(object, object == nullptr, "\"defines\" must be an object");
            return;
        }
        for (const auto& [name, value] : object->items()) {
            if (value.is_null()) {
                defines[name] = "";
            } else if (value.is_string()) {
                defines[name] = value.get<std::string>();
            } else {
                expect(&value, false, "define \"" + name + "\" must be a string or null");
            }
        }
    }

    void read_includes(std::vector<std::string>& includes) {
        const nlohmann::json* array = member("includes");
        if (array == nullptr || !array->is_array()) {
            expect(array, array == nullptr, "\"includes\" must be an array of strings");
            return;
        }
        for (const auto& element : *array) {
            if (element.is_string()) {
                includes.push_back(element.get<std::string>());
            } else {
                expect(&element, false, "\"includes\" must be an array of strings");
            }
        }
    }

    void read_warnings(nlohmann::json& warnings) {
        if (const nlohmann::json* value = member("warnings")) {
            warnings = *value;
        }
    }

    const std::string& problem() const { return problem_; }

private:
    const nlohmann::json* member(const char* key) const {
        auto it = root_.find(key);
        return it != root_.end() ? &*it : nullptr;
    }

    void expect(const void* present, bool ok, const std::string& text) {
        if (present != nullptr && !ok && problem_.empty()) {
            problem_ = text;
        }
    }

    const nlohmann::json& root_;
    std::string problem_;
};

}  // namespace

// The values read are stored for later use; no stage of the compile run reads
// them yet. A file that cannot be read, that is not JSON (comments are not
// allowed) or that holds a known key of the wrong type leaves the
// configuration invalid, with the reason in `get_config_error`.
void CompileCommand::load_config_file(const std::string& path) {
    config_error_.clear();
    std::ifstream in(path);
    if (!in) {
        config_valid_ = false;
        config_error_ = "Cannot read configuration file: " + path;
        return;
    }
    try {
        const nlohmann::json root = nlohmann::json::parse(in, nullptr, true, false);
        if (!root.is_object()) {
            config_valid_ = true;
            return;
        }
        ConfigReader reader(root);
        reader.read_top(config_top_module_);
        reader.read_defines(config_defines_);
        reader.read_includes(config_includes_);
        reader.read_warnings(config_warnings_);
        config_valid_ = reader.problem().empty();
        if (!config_valid_) {
            config_error_ = "Invalid configuration file " + path + ": " + reader.problem();
        }
    } catch (const nlohmann::json::exception& e) {
        config_valid_ = false;
        config_error_ = "Invalid JSON in configuration file " + path + ": " + e.what();
    }
}

}  // namespace korvel::cli
