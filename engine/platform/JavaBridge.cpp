/*
 * Holds the process-wide bridge that Java calls go through, the checks on JNI signatures, and the
 * in-process registry that answers calls from a handler table. A registry call is asserted against
 * its signature, looked up by normalized class, method and exact signature, which also records it,
 * and then its handler runs with the mutex released. That mutex covers the handler table and the
 * call record. Replacing the bridge takes no lock, so it must happen while no other thread is
 * calling.
 */
#include "engine/platform/JavaBridge.h"

#include "engine/base/BoundedRecord.h"
#include "engine/base/Log.h"

#include <algorithm>

namespace eng {

namespace {

// Built on first use, so a call made during another file's static initialisation still finds a
// bridge. The pointer stays non-null, which get() relies on when it dereferences it.
std::unique_ptr<JavaBridge>& current() {
    static std::unique_ptr<JavaBridge> b = std::make_unique<JavaBridgeRegistry>();
    return b;
}

// Parameter type codes of a signature: 'S' for java.lang.String, else the
// primitive letter. Answers false for anything malformed or unsupported.
bool parameterCodes(const std::string& sig, std::string& out) {
    out.clear();
    // The shortest accepted form is "()V", three characters.
    if (sig.size() < 3 || sig[0] != '(') return false;
    size_t i = 1;
    while (i < sig.size() && sig[i] != ')') {
        char c = sig[i];
        if (c == 'L') {
            size_t end = sig.find(';', i);
            if (end == std::string::npos) return false;
            // The compared piece includes the ';'. For "(Ljava/lang/String;I)V", i is 1 and end is
            // 18, so 18 characters are compared and the scan resumes at 19, on the 'I'.
            if (sig.compare(i, end - i + 1, "Ljava/lang/String;") != 0) return false;
            out.push_back('S');
            i = end + 1;
        } else if (c == 'I' || c == 'F' || c == 'Z') {
            out.push_back(c);
            ++i;
        } else {
            return false;
        }
    }
    // Exactly one character must follow the ')': "(I)V" has size 4 and i stops at 2, and 2 + 2 ==
    // 4. Object and array return types are longer and are refused here.
    return i < sig.size() && sig[i] == ')' && i + 2 == sig.size();
}

} // namespace

bool javaArgsMatchSignature(const std::string& signature, const JavaArgs& args) {
    std::string codes;
    // The counts are compared first, so the loop can index codes and args together.
    if (!parameterCodes(signature, codes) || codes.size() != args.size()) return false;
    for (size_t i = 0; i < args.size(); ++i) {
        char want = codes[i];
        const JavaArg& a = args[i];
        bool match = (want == 'S' && std::holds_alternative<std::string>(a)) ||
                     (want == 'I' && std::holds_alternative<int>(a)) ||
                     (want == 'F' && std::holds_alternative<float>(a)) ||
                     (want == 'Z' && std::holds_alternative<bool>(a));
        if (!match) return false;
    }
    return true;
}

char javaReturnType(const std::string& signature) {
    size_t close = signature.find(')');
    // "()" has its ')' at 1 and size 2, so nothing follows it and the answer is 0.
    if (close == std::string::npos || close + 1 >= signature.size()) return 0;
    return signature[close + 1];
}

JavaBridge& JavaBridge::get() { return *current(); }

void JavaBridge::set(std::unique_ptr<JavaBridge> b) {
    // The previous bridge is destroyed here, so a reference kept from an earlier get() dangles.
    // Passing null goes back to an empty registry.
    current() = b ? std::move(b) : std::make_unique<JavaBridgeRegistry>();
}

JavaBridgeRegistry* JavaBridge::registry() { return dynamic_cast<JavaBridgeRegistry*>(current().get()); }

std::string JavaBridgeRegistry::normalize(const std::string& cls) {
    std::string s = cls;
    std::replace(s.begin(), s.end(), '.', '/');
    return s;
}

void JavaBridgeRegistry::registerMethod(const std::string& cls, const std::string& method,
                                        const std::string& signature, Handler h) {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_[{normalize(cls), method, signature}] = std::move(h);
}

void JavaBridgeRegistry::unregisterMethod(const std::string& cls, const std::string& method,
                                          const std::string& signature) {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_.erase({normalize(cls), method, signature});
}

void JavaBridgeRegistry::unregisterClass(const std::string& cls) {
    std::string c = normalize(cls);
    std::lock_guard<std::mutex> lock(mutex_);
    // The class is only the first part of the key, so the whole map is walked; erase() hands back
    // the next valid iterator.
    for (auto it = handlers_.begin(); it != handlers_.end();)
        it = std::get<0>(it->first) == c ? handlers_.erase(it) : std::next(it);
}

void JavaBridgeRegistry::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_.clear();
    calls.clear();
}

JavaBridgeRegistry::Handler JavaBridgeRegistry::lookup(const std::string& cls, const std::string& method,
                                                       const std::string& signature, const JavaArgs& args) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = handlers_.find({normalize(cls), method, signature});
    // The record keeps the class name as the caller spelled it, which is why callsTo() normalizes
    // both sides. It is made before the handler runs, so nested calls appear after their caller.
    recordBounded(calls, JavaCall{cls, method, signature, args, it != handlers_.end()}, kMaxRecordedCalls);
    // A copy: the handler may unregister itself, and runs outside the lock.
    return it == handlers_.end() ? Handler() : it->second;
}

void JavaBridgeRegistry::callStaticVoid(const std::string& cls, const std::string& method,
                                        const std::string& signature, const JavaArgs& args) {
    ENG_ASSERT(javaReturnType(signature) == 'V', "void call with a non-void signature");
    ENG_ASSERT(javaArgsMatchSignature(signature, args), "arguments do not match the signature");
    if (Handler h = lookup(cls, method, signature, args)) h(args);
}

bool JavaBridgeRegistry::callStaticBool(const std::string& cls, const std::string& method,
                                        const std::string& signature, const JavaArgs& args) {
    ENG_ASSERT(javaReturnType(signature) == 'Z', "bool call with a non-boolean signature");
    ENG_ASSERT(javaArgsMatchSignature(signature, args), "arguments do not match the signature");
    Handler h = lookup(cls, method, signature, args);
    // Calling an empty std::function would throw, so a missing handler is turned into false first.
    return h ? h(args) : false;
}

std::vector<JavaCall> JavaBridgeRegistry::callsTo(const std::string& cls, const std::string& method) const {
    std::vector<JavaCall> out;
    std::string c = normalize(cls);
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& call : calls)
        if (normalize(call.cls) == c && call.method == method) out.push_back(call);
    return out;
}

} // namespace eng
