/*
 * Forwards preload to the InterInstance singleton, passing the name through unchanged.
 */
#include "promo/VuInterUtils.h"

#include "promo/InterInstance.h"

void VuInterUtils::preload(const std::string& name) { InterInstance::getInstance()->initadMap(name); }
