// devserver --data DIR [--port N] [--reports FILE] [--quiet]
// Serves the development routes (README.md) on 127.0.0.1 until SIGINT/SIGTERM.

#include "DevServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <pthread.h>

static int usage() {
    std::fprintf(stderr, "usage: devserver --data DIR [--port N] [--reports FILE] [--quiet]\n"
                         "  --port 0 picks a free port; the default is 8765\n");
    return 2;
}

int main(int argc, char** argv) {
    devserver::Options options;
    options.port = 8765;
    options.logRequests = true;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--data" && hasValue) {
            options.dataDir = argv[++i];
        } else if (arg == "--port" && hasValue) {
            char* end = nullptr;
            long port = std::strtol(argv[++i], &end, 10);
            if (!end || *end || port < 0 || port > 65535) return usage();
            options.port = static_cast<int>(port);
        } else if (arg == "--reports" && hasValue) {
            options.reportsFile = argv[++i];
        } else if (arg == "--quiet") {
            options.logRequests = false;
        } else {
            return usage();
        }
    }
    if (options.dataDir.empty()) return usage();

    // Signals are taken by sigwait below, not by whichever server thread
    // happens to run; the mask is inherited by the threads start() makes.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    devserver::DevServer server(options);
    if (!server.start()) {
        std::fprintf(stderr, "devserver: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    std::printf("listening on %s\n", server.baseUrl().c_str());
    std::printf("reports go to %s\n", server.reportsFile().c_str());
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
    return 0;
}
