#pragma once
// Pictures, a bitmap font and a click sound for the window demo, drawn in
// code so the repository carries no binary files. The layout, the particle
// description and the blur shader are text files in host/demo/assets/.

#include <string>

namespace demo {

// Writes every generated file into `dir` (created if missing). False when a
// file cannot be written.
bool writeGeneratedAssets(const std::string& dir);

} // namespace demo
