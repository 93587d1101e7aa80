#include "play/PlayContentScale.h"

// Defined by the application shell. Declared weak so that a binary without
// the shell (tools, view tests) still links; the accessor then answers 1.
extern float g_scaleForContent __attribute__((weak));

float playContentScale() {
    const float* s = &g_scaleForContent;
    return s ? *s : 1.0f;
}
