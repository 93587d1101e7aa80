#pragma once
// A director per test: SetUp runs a fresh scene, TearDown releases the
// director so every test starts clean.

#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Object.h"
#include "engine/base/Scheduler.h"
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include "support/ByWhat.h"

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace enginetest {

using ByWhat = ::test::ByWhat;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        director = eng::Director::instance();
        scene = eng::Scene::create();
        director->runWithScene(scene);
    }
    void TearDown() override {
        eng::Director::release();
        eng::MainThreadQueue::instance().clear();
    }

    // A node in the running scene.
    eng::Node* addNode(eng::Node* parent = nullptr, int z = 0, const std::string& name = "") {
        eng::Node* n = eng::Node::create();
        n->setName(name);
        (parent ? parent : scene)->addChild(n, z);
        return n;
    }

    // One frame of 1/60 s; answers the (1-based) frame number just run.
    int frame() {
        director->mainLoopStep(1.0f / 60.0f);
        return static_cast<int>(director->frameCount());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    int now() const { return static_cast<int>(director->frameCount()); }

    eng::Director* director = nullptr;
    eng::Scene* scene = nullptr;
};

} // namespace enginetest
