#pragma once
// Calls into the host application's Java side: static methods looked up by
// class name, method name and JNI signature. A lookup that fails does nothing
// (a bool call answers false), exactly as the game expects from a host that
// lacks a class or method.
//
// Two implementations:
//  - JavaBridgeRegistry (here): hosts and tests register handlers in-process;
//  - the JNI bridge (platform/jni), used when a JVM loads the library.
// Calls are made on the main thread, except the house-ad archive check
// (InitDataUtil.getZipIsComplete), which hashes a whole download and is made
// on the background worker; both bridges take calls from any thread (the JNI
// bridge attaches the thread, the registry locks its tables).

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace eng {

using JavaArg = std::variant<std::string, int, float, bool>;
using JavaArgs = std::vector<JavaArg>;

// Checks that the arguments match the parameter list of a JNI signature
// ("(Ljava/lang/String;IFZ)V" takes string, int, float, bool). Only those four
// types are supported; other signatures answer false.
bool javaArgsMatchSignature(const std::string& signature, const JavaArgs& args);
// 'V', 'Z', ... : the return type code of a signature, or 0 when malformed.
char javaReturnType(const std::string& signature);

class JavaBridge {
public:
    virtual ~JavaBridge() = default;
    // Class names use dots or slashes ("org/game/AdBridge"); both are accepted.
    virtual void callStaticVoid(const std::string& cls, const std::string& method,
                                const std::string& signature, const JavaArgs& args) = 0;
    virtual bool callStaticBool(const std::string& cls, const std::string& method,
                                const std::string& signature, const JavaArgs& args) = 0;

    // The bridge in use (a JavaBridgeRegistry until another is installed).
    static JavaBridge& get();
    static void set(std::unique_ptr<JavaBridge> b);
    // The bridge as a registry, or nullptr when another is installed.
    static class JavaBridgeRegistry* registry();
};

struct JavaCall {
    std::string cls, method, signature;
    JavaArgs args;
    bool found = false; // a handler was registered for it
};

class JavaBridgeRegistry : public JavaBridge {
public:
    // A handler answers the call; its bool is the answer of bool methods and is
    // ignored for void ones.
    using Handler = std::function<bool(const JavaArgs&)>;

    // Registers (or replaces) the handler of cls.method with that exact signature.
    void registerMethod(const std::string& cls, const std::string& method,
                        const std::string& signature, Handler h);
    void unregisterMethod(const std::string& cls, const std::string& method,
                          const std::string& signature);
    void unregisterClass(const std::string& cls);
    void clear();

    void callStaticVoid(const std::string& cls, const std::string& method,
                        const std::string& signature, const JavaArgs& args) override;
    bool callStaticBool(const std::string& cls, const std::string& method,
                        const std::string& signature, const JavaArgs& args) override;

    // The calls made, found or not, oldest first: the last kMaxRecordedCalls
    // at least (eng::recordBounded). Tests read and clear it when no call is
    // being made.
    std::vector<JavaCall> calls;
    static constexpr size_t kMaxRecordedCalls = 4096;
    // Calls of one method, in order.
    std::vector<JavaCall> callsTo(const std::string& cls, const std::string& method) const;

private:
    static std::string normalize(const std::string& cls);
    // The handler of a call (empty when none), recording the call.
    Handler lookup(const std::string& cls, const std::string& method, const std::string& signature,
                   const JavaArgs& args);
    mutable std::mutex mutex_; // guards handlers_ and calls
    std::map<std::tuple<std::string, std::string, std::string>, Handler> handlers_;
};

// Helpers so call sites read like the host method they reach.
inline void callJavaVoid(const std::string& cls, const std::string& method,
                         const std::string& sig, const JavaArgs& args = {}) {
    JavaBridge::get().callStaticVoid(cls, method, sig, args);
}
inline bool callJavaBool(const std::string& cls, const std::string& method,
                         const std::string& sig, const JavaArgs& args = {}) {
    return JavaBridge::get().callStaticBool(cls, method, sig, args);
}

} // namespace eng
