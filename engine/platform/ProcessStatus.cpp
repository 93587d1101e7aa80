/*
 * Scans the kernel's status file line by line for a named field and parses the whole number after
 * its colon.
 */
#include "engine/platform/ProcessStatus.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace eng {

long processStatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    // Requiring the colon keeps "Vm" from matching "VmRSS:".
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return -1;
}

} // namespace eng
