#include "promo/LoadccbInstance.h"

#include "engine/ui/Layer.h"

namespace {

eng::NodeLoaderLibrary* g_library = nullptr;
bool g_registered = false;

} // namespace

eng::NodeLoaderLibrary* LoadccbInstance::library() {
    if (!g_library) {
        g_library = eng::NodeLoaderLibrary::createWithStandardLoaders();
        g_library->retain();
    }
    return g_library;
}

void LoadccbInstance::registerNodeLoaderLibrary() {
    if (g_registered) return;
    g_registered = true;
    eng::NodeLoaderLibrary* lib = library();
    // Loaders the presentation installed first stay in place.
    if (!lib->getNodeLoader("InterLayer")) lib->registerNodeLoader("InterLayer", eng::NodeLoaderFor<eng::Layer>::create());
    if (!lib->getNodeLoader("VuIcon")) lib->registerNodeLoader("VuIcon", eng::NodeLoaderFor<eng::Layer>::create());
}

void LoadccbInstance::registerLoader(const std::string& className, eng::NodeLoader* loader) {
    library()->registerNodeLoader(className, loader);
}

eng::CcbReader* LoadccbInstance::createReader() { return eng::CcbReader::create(library()); }

void LoadccbInstance::release() {
    if (g_library) g_library->release();
    g_library = nullptr;
    g_registered = false;
}
