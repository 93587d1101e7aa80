#pragma once
// The process's own figures as the kernel keeps them in /proc/self/status
// (Linux; elsewhere every field reads as absent). For benchmarks, soaks and
// diagnostics, not for anything a frame depends on: each call reads the file.
// Any thread.

namespace eng {

// The field named `field` ("VmRSS", "VmHWM", ...: no colon), in the file's
// unit (kB for the Vm* fields); -1 when the file or the field is missing.
long processStatusKb(const char* field);

} // namespace eng
