#pragma once
// The global content scale the screens scale their main nodes by. The value
// itself (`g_scaleForContent`, a float, declared in app/ContentScale.h)
// belongs to the application shell, which sets it at launch; the play views
// read it only through this accessor, so they also build and run (at scale
// 1) in programs and tests that link no application class. Main thread only.

float playContentScale();
