#pragma once
// Content scale of the screens: they scale their main nodes by it. The
// application shell computes it at launch from the screen's aspect ratio;
// it is 1.0 until then (and in headless tests). Main thread only.

extern float g_scaleForContent;
