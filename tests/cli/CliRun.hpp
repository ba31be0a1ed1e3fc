// Runs mvcli in the test process: the exit status and both output streams.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.hpp"

namespace mv::test {

struct CliRun {
    int status;
    std::string out, err;
};

// mvcli with args; a non-empty command is put before them.
inline CliRun RunCli(std::vector<std::string> args, const std::string& command = {})
{
    if (!command.empty()) args.insert(args.begin(), command);
    std::ostringstream out, err;
    const int status = mv::cli::Main(args, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace mv::test
