#pragma once
// Plays the host's Java side for one test: registers handlers on the
// in-process Java-bridge registry under exact class, method and JNI
// signature, records what reached them, and clears the registry afterwards.

#include "engine/platform/JavaBridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

struct HostCall {
    std::string method;
    eng::JavaArgs args;
};

class HostRecorder {
public:
    HostRecorder() {
        reg_ = eng::JavaBridge::registry();
        EXPECT_NE(reg_, nullptr) << "tests run on the in-process registry";
        if (reg_) {
            reg_->clear();
            reg_->calls.clear();
        }
    }
    ~HostRecorder() {
        if (reg_) {
            reg_->clear();
            reg_->calls.clear();
        }
    }
    HostRecorder(const HostRecorder&) = delete;
    HostRecorder& operator=(const HostRecorder&) = delete;

    // Records every call of cls.method with exactly `signature`; bool methods
    // answer `answer`.
    void record(const std::string& cls, const std::string& method, const std::string& signature,
                bool answer = false) {
        if (!reg_) return;
        reg_->registerMethod(cls, method, signature, [this, method, answer](const eng::JavaArgs& a) {
            received.push_back({method, a});
            return answer;
        });
    }
    void handle(const std::string& cls, const std::string& method, const std::string& signature,
                eng::JavaBridgeRegistry::Handler h) {
        if (reg_) reg_->registerMethod(cls, method, signature, std::move(h));
    }

    // Every call the game made, found or not.
    const std::vector<eng::JavaCall>& calls() const { return reg_->calls; }
    size_t unanswered() const {
        size_t n = 0;
        for (const auto& c : reg_->calls) n += c.found ? 0 : 1;
        return n;
    }

    std::vector<HostCall> received;

private:
    eng::JavaBridgeRegistry* reg_ = nullptr;
};

inline std::string str(const eng::JavaArg& a) {
    const std::string* s = std::get_if<std::string>(&a);
    return s ? *s : "<not a string>";
}

// The string arguments of a call, for comparing with an expected list.
inline std::vector<std::string> strings(const eng::JavaArgs& args) {
    std::vector<std::string> out;
    for (const auto& a : args) out.push_back(str(a));
    return out;
}

} // namespace test
