// One copy for desktop/bench/copy_files.py: copies SOURCE into the folder DESTINATION with the
// file copy command's worker (or, with --std, with std::filesystem::copy_file as the plain
// baseline) and prints "seconds=<s> max_rss_kib=<k>" (the process's peak resident memory since
// it started, VmHWM: unlike getrusage's figure it leaves out the launching process's memory).
// With --times N, one call of the worker copies SOURCE N times (N copies of one name, numbered
// "name (2)" … "name (N)"; desktop/bench/copy_same_name.sh).
// Usage: quillarby_copy_files_bench SOURCE DESTINATION [--std | --times N]

#include "file_copy/copy_files_worker.h"
#include "posix_copy_file_system.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    using namespace quillarby::desktop;
    const bool times_given = argc == 5 && std::string(argv[3]) == "--times";
    if (argc < 3 || argc > 5 || (argc == 5 && !times_given)) {
        std::fprintf(stderr, "usage: %s SOURCE DESTINATION [--std | --times N]\n", argv[0]);
        return 2;
    }
    const std::string source = argv[1];
    const std::string destination = argv[2];
    const bool plain = argc == 4 && std::string(argv[3]) == "--std";
    const std::size_t times = times_given ? std::stoul(argv[4]) : 1;
    const auto start = std::chrono::steady_clock::now();
    if (plain) {
        std::error_code error;
        const auto target =
            std::filesystem::path(destination) / std::filesystem::path(source).filename();
        std::filesystem::copy_file(source, target, error);
        if (error) {
            std::fprintf(stderr, "copy failed: %s\n", error.message().c_str());
            return 1;
        }
    } else {
        PosixCopyFileSystem files;
        const auto result =
            copy_files_worker(files, std::vector<std::string>(times, source), destination);
        if (!result || !result->failures.empty() || result->copied.size() != times) {
            std::fprintf(stderr, "copy failed: %s\n",
                         !result ? result.error().c_str()
                                 : (result->failures.empty() ? "no copy"
                                                             : result->failures[0].error.c_str()));
            return 1;
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    long peak_kib = -1;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) {
            peak_kib = std::stol(line.substr(6));
        }
    }
    std::printf("seconds=%.4f max_rss_kib=%ld\n", elapsed.count(), peak_kib);
    return 0;
}
