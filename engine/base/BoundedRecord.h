#pragma once
// Records of calls kept for tests and tools (the in-process host's calls, the
// silent audio backend's, the simulated ad network's): appending keeps at
// least the last `keep` entries; older ones are dropped a half at a time, so
// appending stays cheap and a long run does not grow without bound.

#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

template <class T>
void recordBounded(std::vector<T>& record, T entry, size_t keep) {
    if (record.size() >= 2 * keep) record.erase(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(keep));
    record.push_back(std::move(entry));
}

} // namespace eng
