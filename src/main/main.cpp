/*
 * Copies the arguments, program path included, into strings and hands them to the shell.
 */
#include <string>
#include <vector>

#include "main/shell.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    korvi::shell::run_shell(args);
}
