#pragma once
// For benchmarks that measure a fresh process each time: this program run
// again with other arguments, its standard output read back as "key value"
// lines (other lines, the game's log among them, are skipped; its error
// stream is dropped).

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

// Runs /proc/self/exe with `args` (argv[1...]); true when it exited with 0.
inline bool runSelf(const std::vector<std::string>& args, std::map<std::string, double>& values) {
    values.clear();
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return false;
    self[n] = 0;
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> copies = args;
    std::vector<char*> argv{self};
    for (std::string& a : copies) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int err = posix_spawn(&pid, self, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    if (err != 0) {
        close(out[0]);
        return false;
    }
    std::string text;
    char buf[4096];
    for (ssize_t got; (got = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        const size_t space = line.find(' ');
        char* rest = nullptr;
        if (space != std::string::npos && space > 0) {
            const double v = std::strtod(line.c_str() + space + 1, &rest);
            if (rest && *rest == 0) values[line.substr(0, space)] = v;
        }
        at = end + 1;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace bench
