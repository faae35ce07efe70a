/*
 * Builds the command line, checks it and runs the chosen command. The constructor registers the
 * global options and the commands, and gives each command a callback that calls the matching entry
 * of handlers_. Running prepares the words, rejects misplaced global options and parses; the
 * callbacks fire inside that parse and leave their result in exit_code_, which becomes the return
 * value. Because the callbacks capture this, the object must stay at one address from construction
 * on.
 */
#include "cli/application.hpp"

#include <iostream>

#include "cli/compile_handler.hpp"
#include "cli/coverage_handler.hpp"
#include "cli/profile_handler.hpp"
#include "cli/version.hpp"

namespace korvel::cli {

// The values fill the fields in declaration order. The two coverage handlers have the same
// signature, so swapping them would still compile and would make merge run the HTML handler.
CommandHandlers CommandHandlers::standard() {
    return {handle_compile, handle_coverage_merge, handle_coverage_html, handle_profile};
}

Application::Application(CommandHandlers handlers) : app_(app_description), handlers_(std::move(handlers)) {
    app_.set_version_flag("--version,-V", version_text(), "Display program version information and exit");
    globals_.setup(app_);
    install_handlers();
    compile_.setup(app_);
    // get_subcommand throws for an unknown name, so this must come after compile_.setup has
    // registered the command.
    optional_arguments_.enable(*app_.get_subcommand("compile"));
    coverage_.setup(app_);
    profile_.setup(app_);
}

// The handlers read the global values when they run, after parsing has stored
// them; their result becomes the exit code.
void Application::install_handlers() {
    compile_.set_callback([this](const CompileCommand& command) {
        exit_code_ = handlers_.compile(command, globals_.verbose, globals_.quiet, globals_.gpu, globals_.stats,
                                       globals_.opt_level);
        return exit_code_;
    });
    coverage_.set_merge_callback([this](const CoverageCommand& command) {
        // merge has verbose and quiet switches of its own, and either place turns them on; the
        // other callbacks pass the global ones alone.
        exit_code_ = handlers_.coverage_merge(command, globals_.verbose || command.merge_verbose,
                                              globals_.quiet || command.merge_quiet);
        return exit_code_;
    });
    coverage_.set_html_callback([this](const CoverageCommand& command) {
        exit_code_ = handlers_.coverage_html(command, globals_.verbose, globals_.quiet);
        return exit_code_;
    });
    profile_.set_callback([this](const ProfileCommand& command) {
        exit_code_ = handlers_.profile(command, globals_.verbose, globals_.quiet);
        return exit_code_;
    });
}

namespace {

// The option name a word uses ("--opt-level" of "--opt-level=2", "-O" of "-O2"),
// or "" for a word that is no option.
std::string option_name(const std::string& word) {
    if (word.size() < 2 || word[0] != '-' || word == "--") return {};
    if (word[1] == '-') return word.substr(0, word.find('='));
    return word.substr(0, 2);
}

}  // namespace

// A global option after the command is not seen by the command, which would
// report a confusing error about it or take its value for a source; name the
// real mistake instead.
void Application::reject_misplaced_global_option(const std::vector<std::string>& words) {
    CLI::App* command = nullptr;
    for (const std::string& word : words) {
        if (word == "--") return;
        CLI::App* scope = command != nullptr ? command : &app_;
        auto subcommands = scope->get_subcommands([&word](CLI::App* sub) { return sub->check_name(word); });
        if (!subcommands.empty()) {
            command = subcommands.front();
            continue;
        }
        const std::string name = option_name(word);
        if (command == nullptr || name.empty()) continue;
        bool command_knows = false;
        // Looks in the command and its parents but stops short of app_, so for coverage merge it
        // searches merge, then coverage. With the words compile and --version, no command on that
        // path has the name but app_ does, and the error is thrown.
        for (CLI::App* app = command; app != &app_ && !command_knows; app = app->get_parent()) {
            command_knows = app->get_option_no_throw(name) != nullptr;
        }
        if (!command_knows && app_.get_option_no_throw(name) != nullptr) {
            throw CLI::ExtrasError(name + " is a global option: give it before the command, as in \"korvel " + name +
                                       " ... " + command->get_name() + " ...\"",
                                   CLI::ExitCodes::ExtrasError);
        }
    }
}

int Application::run(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    if (args.size() > 1) {
        words.assign(args.begin() + 1, args.end());
    }
    words = optional_arguments_.prepare(app_, words);
    // argv holds bare pointers into words and args, so neither may change before the parse is
    // done.
    std::vector<const char*> argv;
    argv.push_back(args.empty() ? "korvel" : args.front().c_str());
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    // Cleared so that a second run does not return the result of the first.
    exit_code_ = 0;
    try {
        reject_misplaced_global_option(words);
        app_.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& error) {
        // Help and version requests also arrive here as exceptions; app_.exit prints them to
        // std::cout and gives 0, while real errors give a nonzero code.
        return app_.exit(error, std::cout, std::cerr);
    }
    if (app_.get_subcommands().empty()) {
        std::cout << app_.help() << std::endl;
        return 0;
    }
    return exit_code_;
}

int Application::run(int argc, const char* const* argv) {
    return run(std::vector<std::string>(argv, argv + argc));
}

}  // namespace korvel::cli
