#pragma once
// Seeded mutations of valid inputs for the CI fuzz tests. The same seed gives
// the same inputs on every run and machine (only the raw mt19937 stream is
// used, no library distributions), so a failure found in CI reproduces.
//
// Byte-level mutations apply to every format; text inputs also get number
// and string damage; JSON inputs additionally get structural damage (values
// replaced by every wrong type, numbers made huge, members duplicated,
// containers emptied or nested very deep).

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

class Mutator {
public:
    explicit Mutator(uint32_t seed) : rng_(seed) {}

    // One mutated input made from `base` with 1..4 mutations; `others` feeds
    // splicing. `json` enables the structural mutations.
    std::string mutate(const std::string& base, const std::vector<std::string>& others, bool json) {
        std::string s = base;
        const unsigned rounds = 1 + below(4);
        for (unsigned r = 0; r < rounds; ++r) {
            if (json && below(3) == 0)
                s = mutateJson(s);
            else
                s = mutateBytes(s, others);
            if (s.size() > kMaxSize) s.resize(kMaxSize);
        }
        return s;
    }

    uint32_t below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(rng_() % n); }

    // Inputs grow past this only through one deep-nesting insertion.
    static constexpr size_t kMaxSize = 512u << 10;

private:
    std::string pick(const std::vector<const char*>& v) { return v[below(static_cast<uint32_t>(v.size()))]; }

    // Tokens that break readers of numbers: out of range for int, float,
    // int64 and double; NaN / infinities in the spellings readers accept.
    std::string hugeNumber() {
        return pick({"2147483648", "-2147483649", "4294967296", "9223372036854775808",
                     "-9223372036854775809", "18446744073709551616", "99999999999999999999999999",
                     "1e308", "-1e308", "1e309", "1e-400", "3.4e39", "-3.4e39", "NaN", "nan", "-nan",
                     "Infinity", "-Infinity", "inf", "-inf", "0x7fffffff", "-0", "1.5", "-1", "0",
                     "65536", "1e10", "1E+2"});
    }

    std::string mutateBytes(std::string s, const std::vector<std::string>& others) {
        const size_t n = s.size();
        switch (below(14)) {
        case 0: // bit flip
            if (n) s[below(static_cast<uint32_t>(n))] ^= static_cast<char>(1u << below(8));
            break;
        case 1: // random byte
            if (n) s[below(static_cast<uint32_t>(n))] = static_cast<char>(rng_());
            break;
        case 2: { // insert random bytes
            std::string ins(1 + below(8), '\0');
            for (char& c : ins) c = static_cast<char>(rng_());
            s.insert(below(static_cast<uint32_t>(n + 1)), ins);
            break;
        }
        case 3: // delete a range
            if (n) {
                size_t at = below(static_cast<uint32_t>(n));
                s.erase(at, 1 + below(static_cast<uint32_t>(std::min<size_t>(n - at, 64))));
            }
            break;
        case 4: // truncate
            s.resize(below(static_cast<uint32_t>(n + 1)));
            break;
        case 5: { // duplicate a range in place
            if (!n) break;
            size_t at = below(static_cast<uint32_t>(n));
            size_t len = 1 + below(static_cast<uint32_t>(std::min<size_t>(n - at, 256)));
            s.insert(at, s.substr(at, len));
            break;
        }
        case 6: { // splice: our head, another input's tail
            if (others.empty()) break;
            const std::string& o = others[below(static_cast<uint32_t>(others.size()))];
            s = s.substr(0, below(static_cast<uint32_t>(n + 1))) +
                o.substr(below(static_cast<uint32_t>(o.size() + 1)));
            break;
        }
        case 7: { // deep nesting
            size_t depth = below(2) ? 100000 : 1 + below(300);
            const std::string o = pick({"[", "{\"a\":", "[{\"k\":", "<dict><key>a</key>", "<array>"});
            std::string ins;
            ins.reserve(o.size() * depth);
            for (size_t i = 0; i < depth; ++i) ins += o;
            s.insert(below(static_cast<uint32_t>(n + 1)), ins);
            break;
        }
        case 8: { // a run of digits becomes an extreme number
            size_t at = n ? below(static_cast<uint32_t>(n)) : 0;
            size_t b = s.find_first_of("0123456789", at);
            if (b == std::string::npos) b = s.find_first_of("0123456789");
            if (b == std::string::npos) {
                s.insert(at, hugeNumber());
                break;
            }
            size_t e = s.find_first_not_of("0123456789.eE+-", b);
            if (e == std::string::npos) e = s.size();
            if (b > 0 && s[b - 1] == '-') --b;
            s.replace(b, e - b, hugeNumber());
            break;
        }
        case 9: { // a very long string or line
            size_t len = below(2) ? 70000 : 1 + below(5000);
            char c = pick({"A", "\xff", "%", "\\", " ", "9", "/"})[0];
            size_t at = n ? below(static_cast<uint32_t>(n)) : 0;
            size_t q = s.find('"', at);
            s.insert(q == std::string::npos ? at : q + 1, std::string(len, c));
            break;
        }
        case 10: { // a line or a field repeated
            if (!n) break;
            size_t at = below(static_cast<uint32_t>(n));
            size_t b = s.rfind('\n', at);
            b = b == std::string::npos ? 0 : b + 1;
            size_t e = s.find('\n', at);
            e = e == std::string::npos ? n : e + 1;
            std::string line = s.substr(b, e - b);
            unsigned times = 1 + below(below(4) == 0 ? 2000 : 3);
            std::string rep;
            for (unsigned i = 0; i < times && rep.size() < (256u << 10); ++i) rep += line;
            s.insert(e, rep);
            break;
        }
        case 11: { // interesting bytes
            const char* bytes[] = {"\0", "\xff", "\x7f", "\x80", "\n", "\r", "\"", "'", "<", ">", "&", "=", "/", "..", ":", "{", "}", "[", "]", ",", "\\u0000", "\\ud800"};
            std::string b = bytes[below(sizeof bytes / sizeof bytes[0])];
            if (b.empty()) b.assign(1, '\0');
            s.insert(n ? below(static_cast<uint32_t>(n + 1)) : 0, b);
            break;
        }
        case 12: { // overwrite 1, 2 or 4 bytes with a boundary integer (binary formats)
            if (n < 4) break;
            size_t at = below(static_cast<uint32_t>(n - 3));
            const uint32_t vals[] = {0, 1, 0x7f, 0x80, 0xff, 0x7fff, 0x8000, 0xffff, 0x7fffffff, 0x80000000u, 0xffffffffu, 0x10000};
            uint32_t v = vals[below(sizeof vals / sizeof vals[0])];
            unsigned width = 1u << below(3);
            for (unsigned i = 0; i < width && at + i < n; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
            break;
        }
        default: { // swap two ranges' positions (moves a block elsewhere)
            if (n < 2) break;
            size_t at = below(static_cast<uint32_t>(n));
            size_t len = 1 + below(static_cast<uint32_t>(std::min<size_t>(n - at, 128)));
            std::string block = s.substr(at, len);
            s.erase(at, len);
            s.insert(below(static_cast<uint32_t>(s.size() + 1)), block);
            break;
        }
        }
        return s;
    }

    // --- JSON structure -------------------------------------------------------

    using Doc = rapidjson::Document;
    using Val = rapidjson::Value;

    // Every value down to kMaxDepth; false when the document is deeper (the
    // writer recurses, so such documents only get byte damage).
    static constexpr int kMaxDepth = 2000;
    bool collect(Val& v, std::vector<Val*>& all, int depth = 0) {
        if (depth > kMaxDepth) return false;
        all.push_back(&v);
        if (v.IsArray()) {
            for (Val& c : v.GetArray())
                if (!collect(c, all, depth + 1)) return false;
        } else if (v.IsObject()) {
            for (auto& m : v.GetObject())
                if (!collect(m.value, all, depth + 1)) return false;
        }
        return true;
    }

    void wrongValue(Val& v, Doc::AllocatorType& a) {
        switch (below(14)) {
        case 0: v.SetNull(); break;
        case 1: v.SetBool(below(2) != 0); break;
        case 2: v.SetInt(0); break;
        case 3: v.SetInt(-1); break;
        case 4: v.SetInt64(int64_t(1) << 40); break;
        case 5: v.SetUint(0xffffffffu); break;
        case 6: v.SetDouble(1e300); break;
        case 7: v.SetDouble(-2.5); break;
        case 8: v.SetString("x", a); break;
        case 9: v.SetString("99999999999", a); break;
        case 10: v.SetString("", a); break;
        case 11: v.SetArray(); break;
        case 12: v.SetObject(); break;
        default: {
            Val o(rapidjson::kObjectType);
            o.AddMember("X", Val(1), a);
            o.AddMember("Y", Val(1), a);
            v = o;
            break;
        }
        }
    }

    std::string mutateJson(const std::string& text) {
        Doc doc;
        doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
        if (doc.HasParseError()) return mutateBytes(text, {});
        auto& a = doc.GetAllocator();
        std::vector<Val*> all;
        if (!collect(doc, all)) return mutateBytes(text, {});
        Val& v = *all[below(static_cast<uint32_t>(all.size()))];
        bool deep = false;
        switch (below(7)) {
        case 0:
        case 1: // wrong type
            wrongValue(v, a);
            break;
        case 2: // a number at its limits; tokens the writer cannot spell follow as text
            if (v.IsNumber() || below(3) == 0) {
                const double d[] = {2147483648.0, -2147483649.0, 1e308, -1e308, 3e38, 1e-320, 0.5, -0.0};
                v.SetDouble(d[below(8)]);
            } else {
                wrongValue(v, a);
            }
            break;
        case 3: // duplicate a member (the copy gets another value)
            if (v.IsObject() && v.MemberCount() > 0) {
                auto m = v.MemberBegin() + below(v.MemberCount());
                Val name(m->name, a);
                Val val(m->value, a);
                if (below(2)) wrongValue(val, a);
                v.AddMember(name, val, a);
            } else if (v.IsArray() && v.Size() > 0) {
                Val copy(v[below(v.Size())], a);
                unsigned times = 1 + below(below(4) == 0 ? 500 : 3);
                for (unsigned i = 0; i < times; ++i) v.PushBack(Val(copy, a), a);
            } else {
                wrongValue(v, a);
            }
            break;
        case 4: // remove a member or element
            if (v.IsObject() && v.MemberCount() > 0)
                v.EraseMember(v.MemberBegin() + below(v.MemberCount()));
            else if (v.IsArray() && v.Size() > 0)
                v.Erase(v.Begin() + below(v.Size()));
            else
                v.SetNull();
            break;
        case 5: { // nest the value deep
            if (below(3) == 0) { // deeper than any recursive reader survives
                v.SetString(kDeepMarker, a);
                deep = true;
                break;
            }
            unsigned depth = 1 + below(below(3) == 0 ? 1500 : 20);
            for (unsigned i = 0; i < depth; ++i) {
                Val wrap(below(2) ? rapidjson::kArrayType : rapidjson::kObjectType);
                Val inner(v, a);
                if (wrap.IsArray())
                    wrap.PushBack(inner, a);
                else
                    wrap.AddMember("v", inner, a);
                v = wrap;
            }
            break;
        }
        default: { // long string
            std::string big(below(2) ? 70000 : 300, below(2) ? 'A' : '\xc3');
            v.SetString(big.c_str(), static_cast<rapidjson::SizeType>(big.size()), a);
            break;
        }
        }
        rapidjson::StringBuffer buf;
        rapidjson::Writer<rapidjson::StringBuffer> w(buf);
        // The writer refuses NaN and infinities and deep documents are fine
        // for it; on refusal fall back to byte damage.
        if (!doc.Accept(w)) return mutateBytes(text, {});
        std::string out(buf.GetString(), buf.GetSize());
        if (deep) {
            const std::string marker = std::string("\"") + kDeepMarker + "\"";
            const size_t at = out.find(marker);
            if (at != std::string::npos) {
                const size_t depth = below(2) ? 100000 : 20000;
                const bool arrays = below(2) != 0;
                std::string nest;
                nest.reserve(depth * 8);
                for (size_t i = 0; i < depth; ++i) nest += arrays ? "[" : "{\"a\":";
                nest += "1";
                for (size_t i = 0; i < depth; ++i) nest += arrays ? ']' : '}';
                out.replace(at, marker.size(), nest);
            }
        }
        // Spellings no JSON writer produces but hand-edited files contain.
        if (below(6) == 0) {
            size_t at = out.find_first_of("0123456789");
            if (at != std::string::npos) {
                size_t e = out.find_first_not_of("0123456789.eE+-", at);
                out.replace(at, (e == std::string::npos ? out.size() : e) - at, hugeNumber());
            }
        }
        return out;
    }

    static constexpr const char* kDeepMarker = "__fuzz_deep_nesting__";
    std::mt19937 rng_;
};

} // namespace fuzz
