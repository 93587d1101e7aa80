#pragma once
// The layout loaders of the house-ad screens: the custom classes that the
// creatives' .ccbi files name ("InterLayer" for the full-screen house
// interstitial, "VuIcon" for one icon of the icon row), registered once in a
// loader library that every house-ad CcbReader uses.
//
// Until the house-ad presentation provides its own classes, both names build
// a plain eng::Layer, so a creative's layout loads (members and selectors it
// names are then reported unresolved, one log line each). The presentation
// replaces the loaders with registerLoader(). Main thread only.

#include "engine/layout/CcbReader.h"

#include <string>

class LoadccbInstance {
public:
    // Registers the house-ad classes in the shared library; again is harmless.
    static void registerNodeLoaderLibrary();
    // The shared library (built on first use, with the standard loaders).
    static eng::NodeLoaderLibrary* library();
    // Replaces the loader of one class.
    static void registerLoader(const std::string& className, eng::NodeLoader* loader);
    // A reader over the shared library (autoreleased).
    static eng::CcbReader* createReader();
    // Drops the library (tests, shutdown).
    static void release();
};
