#pragma once

#include <string>
#include <utility>

namespace korvel::system_tasks {

// $dumpfile: the name of the waveform file, "dump.vcd" unless given.
class DumpfileTask {
public:
    DumpfileTask() = default;
    explicit DumpfileTask(std::string filename) : filename_(std::move(filename)) {}

    const std::string& filename() const { return filename_; }
    void set_filename(std::string filename) { filename_ = std::move(filename); }

private:
    std::string filename_ = "dump.vcd";
};

}  // namespace korvel::system_tasks
