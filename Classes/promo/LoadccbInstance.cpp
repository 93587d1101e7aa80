/*
 * Keeps one loader library behind two file-level globals; a load registers the house-ad classes if
 * needed, then reads the layout with a fresh reader over that library.
 */
#include "promo/LoadccbInstance.h"

#include "promo/InterLayer.h"
#include "promo/VuIcon.h"

namespace {

eng::NodeLoaderLibrary* g_library = nullptr;
bool g_registered = false;

} // namespace

eng::NodeLoaderLibrary* LoadccbInstance::library() {
    if (!g_library) {
        g_library = eng::NodeLoaderLibrary::createWithStandardLoaders();
        // The global's own reference, given back in release().
        g_library->retain();
    }
    return g_library;
}

void LoadccbInstance::registerNodeLoaderLibrary() {
    if (g_registered) return;
    g_registered = true;
    registerLoader("InterLayer", eng::NodeLoaderFor<InterLayer>::create());
    registerLoader("VuIcon", eng::NodeLoaderFor<VuIcon>::create());
}

// Override "InterLayer" or "VuIcon" only after registerNodeLoaderLibrary() has run, since the
// first load would otherwise register the real loader over it.
void LoadccbInstance::registerLoader(const std::string& className, eng::NodeLoader* loader) {
    library()->registerNodeLoader(className, loader);
}

eng::CcbReader* LoadccbInstance::createReader() { return eng::CcbReader::create(library()); }

eng::Node* LoadccbInstance::loadFromCCB(const std::string& fileName, eng::Object* owner) {
    registerNodeLoaderLibrary();
    eng::CcbReader* reader = createReader();
    return reader ? reader->load(fileName, owner) : nullptr;
}

void LoadccbInstance::release() {
    if (g_library) g_library->release();
    g_library = nullptr;
    // Reset together with the library; otherwise the next load would build a new one without the
    // two house-ad classes.
    g_registered = false;
}
