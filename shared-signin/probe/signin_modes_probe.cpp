// Runs the command-line sign-in modes as the program entry does; "no mode" and exit code
// 64 when neither switch is given.
#include <cstdio>
#include <string>
#include <vector>

#include "shared_signin/signin_modes.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    if (auto code = korvi::shared_signin::run_signin_command_line_mode(args)) return *code;
    std::puts("no mode");
    return 64;
}
