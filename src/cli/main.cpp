#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.hpp"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return mv::cli::Main(args, std::cout, std::cerr);
}
