/*
 * Sizes a plain node to the visible area as it is created.
 */
#include "engine/ui/Layer.h"

#include "engine/base/Director.h"

namespace eng {

bool Layer::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    setContentSize(Director::instance()->getVisibleSize());
    return true;
}

} // namespace eng
