#pragma once
// The layout loaders of the house-ad screens: the custom classes that the
// creatives' .ccbi files name ("InterLayer" for the full-screen house
// interstitial, "VuIcon" for one icon of the icon row), registered once in a
// loader library that every house-ad CcbReader uses.
//
// loadFromCCB registers them first, so a creative's layout always gets its
// real classes. Main thread only.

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
    // Reads the layout file through the search paths (the house-ad classes
    // registered first); its root node (autoreleased), or nullptr when the
    // file is missing or refused.
    static eng::Node* loadFromCCB(const std::string& fileName, eng::Object* owner);
    // Drops the library (tests, shutdown).
    static void release();
};
