#include "cli/optional_arguments.hpp"

#include <algorithm>
#include <cctype>

namespace korvel::cli {

namespace {

bool valid_name_start(char c) { return c != '-' && c != '!' && c != ' ' && c != '\n'; }

// The subcommand of `app` (or of one of its parents, as the library also looks
// there) named `word`, or null.
CLI::App* find_subcommand(CLI::App* app, const std::string& word) {
    for (; app != nullptr; app = app->get_parent()) {
        auto found = app->get_subcommands([&word](CLI::App* sub) { return sub->check_name(word); });
        if (!found.empty()) {
            return found.front();
        }
    }
    return nullptr;
}

bool is_long_option(const std::string& word) {
    return word.size() > 2 && word.compare(0, 2, "--") == 0 && valid_name_start(word[2]);
}

bool is_short_option(CLI::App& app, const std::string& word) {
    if (word.size() < 2 || word[0] != '-' || !valid_name_start(word[1])) {
        return false;
    }
    // A negative number is a value, unless a digit names an option.
    if (std::isdigit(static_cast<unsigned char>(word[1])) != 0) {
        return app.get_option_no_throw(std::string{'-', word[1]}) != nullptr;
    }
    return true;
}

// True when the library would not take the word as a value.
bool is_recognized(CLI::App& app, const std::string& word) {
    return word == "--" || find_subcommand(&app, word) != nullptr || is_long_option(word) ||
           is_short_option(app, word);
}

bool passes_checks(CLI::Option& option, const std::string& word) {
    for (int index = 0;; ++index) {
        CLI::Validator* validator = nullptr;
        try {
            validator = option.get_validator(index);
        } catch (const CLI::OptionNotFound&) {
            return true;
        }
        std::string value = word;
        if (validator->get_active() && !(*validator)(value).empty()) {
            return false;
        }
    }
}

bool is_flag(const CLI::Option& option) { return option.get_items_expected_max() == 0; }

// One option found in a word, with the number of values the word carried.
struct OptionUse {
    CLI::Option* option = nullptr;
    int attached = 0;
};

OptionUse find_long_option(CLI::App& app, const std::string& word) {
    const auto equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const bool has_value = equals != std::string::npos && equals + 1 < word.size();
    return {app.get_option_no_throw(name), has_value ? 1 : 0};
}

// Short options may be combined ("-vq", "-O2"): flags are skipped until an
// option that takes a value, whose value may follow in the same word.
OptionUse find_short_option(CLI::App& app, const std::string& word) {
    for (std::size_t pos = 1; pos < word.size(); ++pos) {
        CLI::Option* option = app.get_option_no_throw(std::string{'-', word[pos]});
        if (option == nullptr) {
            return {};
        }
        if (!is_flag(*option)) {
            return {option, pos + 1 < word.size() ? 1 : 0};
        }
    }
    return {};
}

}  // namespace

std::vector<std::string> OptionalArgumentValidation::prepare(CLI::App& root,
                                                             const std::vector<std::string>& words) const {
    std::vector<std::string> out;
    CLI::App* app = &root;
    std::size_t i = 0;
    while (i < words.size()) {
        const std::string& word = words[i++];
        out.push_back(word);
        if (word == "--") {
            break;
        }
        if (CLI::App* sub = find_subcommand(app, word)) {
            app = sub;
            continue;
        }
        OptionUse use;
        if (is_long_option(word)) {
            use = find_long_option(*app, word);
        } else if (is_short_option(*app, word)) {
            use = find_short_option(*app, word);
        }
        if (use.option == nullptr || is_flag(*use.option)) {
            continue;
        }
        CLI::Option& option = *use.option;
        const int min_count = std::min(option.get_type_size_min(), option.get_items_expected_min());
        const int max_count = option.get_items_expected_max();
        const bool unlimited = option.get_allow_extra_args();
        int collected = use.attached;
        for (; collected < min_count && i < words.size(); ++collected) {
            out.push_back(words[i++]);
        }
        const bool validating = enabled_.count(app) != 0;
        while ((collected < max_count || unlimited) && i < words.size() && !is_recognized(*app, words[i])) {
            if (validating && !passes_checks(option, words[i])) {
                out.emplace_back("--");
                break;
            }
            out.push_back(words[i++]);
            ++collected;
        }
    }
    out.insert(out.end(), words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
    return out;
}

}  // namespace korvel::cli
