/*
 * Holds the shared content scale; 1.0 leaves sizes unchanged.
 */
#include "app/ContentScale.h"

float g_scaleForContent = 1.0f;
