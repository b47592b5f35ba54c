// Takes the device lock in the directory given, writes "held" on standard output, and
// keeps the lock until its standard input ends.
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "shared_signin/lock.hpp"

int main(int argc, char** argv) {
    if (argc != 2) return 64;
    auto lock = korvi::shared_signin::acquire_device_lock(argv[1], std::chrono::seconds(10));
    if (!lock) return 1;
    std::puts("held");
    std::fflush(stdout);
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
