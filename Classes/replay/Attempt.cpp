/*
 * Turns an Attempt into compact JSON and back. toJson streams the members through a rapidjson
 * Writer; fromJson parses the whole text, then checks it piece by piece through Reader, whose
 * checks answer true or false while fromJson picks the error line. Both directions share kKinds
 * for event names but otherwise mirror each other by hand, so a changed member, type letter or
 * phase name has to change on both sides. After a false return the output may be half filled.
 */
#include "replay/Attempt.h"

#include "levels/LevelData.h"
#include "levels/levelLayer.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace replay {

// Covers all seven fields; a field added to CarriedState also needs a place here, in toJson and
// fromJson, and in captureStart and restoreStart.
bool CarriedState::operator==(const CarriedState& o) const {
    return giftPending == o.giftPending && giftKind == o.giftKind && wheelGiftKind == o.wheelGiftKind &&
           wheelVideoReady == o.wheelVideoReady && wheelFirstSpinDone == o.wheelFirstSpinDone &&
           suppressBreakAnim == o.suppressBreakAnim && houseInterCounter == o.houseInterCounter;
}

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;
using rapidjson::Value;

struct KindName {
    AttemptEvent::Kind kind;
    const char* name;
};
// Event names as they stand in the file, used by both writeEvent and Reader::event. A kind missing
// here would be written without a name, and the reader would then refuse the row.
constexpr KindName kKinds[] = {
    {AttemptEvent::TouchBegan, "b"}, {AttemptEvent::TouchMoved, "m"},  {AttemptEvent::TouchEnded, "e"},
    {AttemptEvent::TouchCancelled, "c"}, {AttemptEvent::Background, "bg"}, {AttemptEvent::Foreground, "fg"},
};

// A phase without a case of its own is written as "idle", so a new one needs a case here and a
// branch in fromJson.
const char* phaseName(StartPhase p) {
    switch (p) {
    case StartPhase::Queue: return "queue";
    case StartPhase::Scheduler: return "scheduler";
    default: return "idle";
    }
}

// Doubles JSON can spell; the settings store may hold others.
void writeReal(Writer& w, double v) {
    // JSON has no NaN or infinity, and a Writer with default flags writes nothing for them, which
    // would leave the row a value short. Reader::setting turns these strings back into doubles.
    if (std::isfinite(v)) w.Double(v);
    else w.String(std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf");
}

// Writes a row of key, type letter and value, such as ["coins","i",5]. The letter keeps the stored
// type, so a Real 5 does not come back as an Integer.
void writeSetting(Writer& w, const eng::Settings::Entry& e) {
    w.StartArray();
    w.String(e.key.data(), rapidjson::SizeType(e.key.size()));
    switch (e.type) {
    case eng::Settings::Entry::Bool: w.String("b"); w.Bool(e.integer != 0); break;
    case eng::Settings::Entry::Integer: w.String("i"); w.Int64(e.integer); break;
    case eng::Settings::Entry::Real: w.String("r"); writeReal(w, e.real); break;
    case eng::Settings::Entry::Text: w.String("s"); w.String(e.text.data(), rapidjson::SizeType(e.text.size())); break;
    }
    w.EndArray();
}

// Row length depends on the kind: a touch is [12,"b",0,100.0,200.0] (frame, name, id, x, y), a
// return to the foreground [40,"fg",90000] with the clock, and going to the background just
// [40,"bg"]. Reader::event insists on exactly these sizes.
void writeEvent(Writer& w, const AttemptEvent& e) {
    w.StartArray();
    w.Int64(e.frame);
    for (const KindName& k : kKinds)
        if (k.kind == e.kind) w.String(k.name);
    if (e.isTouch()) {
        w.Int(e.id);
        w.Double(e.location.x);
        w.Double(e.location.y);
    } else if (e.kind == AttemptEvent::Foreground) {
        w.Int64(e.millis);
    }
    w.EndArray();
}

// --- reading ---------------------------------------------------------------------------------

struct Reader {
    std::string& error;

    bool fail(const std::string& what) {
        error = what;
        return false;
    }
    // obj must be a JSON object, as FindMember requires. The null for an absent member can go
    // straight to int64In or intIn, which refuse it.
    const Value* member(const Value& obj, const char* name) {
        auto it = obj.FindMember(name);
        return it == obj.MemberEnd() ? nullptr : &it->value;
    }
    // Refuses numbers spelled as reals, such as 5.0, and values outside lo to hi, both ends
    // included. out is already overwritten when the range test fails, so the result decides
    // whether it may be used.
    bool int64In(const Value* v, int64_t lo, int64_t hi, int64_t& out) {
        if (!v || !v->IsInt64()) return false;
        out = v->GetInt64();
        return out >= lo && out <= hi;
    }
    // Goes through a 64-bit temporary so that 3000000000 fails the range test rather than being
    // narrowed; out changes only on success.
    bool intIn(const Value* v, int lo, int hi, int& out) {
        int64_t wide = 0;
        if (!int64In(v, lo, hi, wide)) return false;
        out = int(wide);
        return true;
    }
    bool boolean(const Value& obj, const char* name, bool& out) {
        const Value* v = member(obj, name);
        if (!v) return true; // absent: the default
        if (!v->IsBool()) return false;
        out = v->GetBool();
        return true;
    }
    bool integer(const Value& obj, const char* name, int& out) {
        const Value* v = member(obj, name);
        return !v || intIn(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), out);
    }
    // A touch coordinate (a float).
    bool coordinate(const Value& v, float& out) {
        if (!v.IsNumber()) return false;
        const double d = v.GetDouble();
        // Written as a negated <= so that a NaN, which fails the comparison, is refused too.
        if (!(std::fabs(d) <= 1e7)) return false;
        out = float(d);
        return true;
    }

    // Type letter and JSON value must agree: ["coins","i",5] passes, ["coins","i",5.0] does not. A
    // real also takes 5 as 5.0, or one of the three strings writeReal uses. Only the value field
    // belonging to the type is set, so e should arrive fresh.
    bool setting(const Value& v, eng::Settings::Entry& e) {
        if (!v.IsArray() || v.Size() != 3 || !v[0].IsString() || !v[1].IsString()) return false;
        e.key.assign(v[0].GetString(), v[0].GetStringLength());
        const std::string type = v[1].GetString();
        const Value& x = v[2];
        if (type == "b" && x.IsBool()) {
            e.type = eng::Settings::Entry::Bool;
            e.integer = x.GetBool();
        } else if (type == "i" && x.IsInt64()) {
            e.type = eng::Settings::Entry::Integer;
            e.integer = x.GetInt64();
        } else if (type == "r" && (x.IsNumber() || x.IsString())) {
            e.type = eng::Settings::Entry::Real;
            if (x.IsNumber()) e.real = x.GetDouble();
            else if (!std::strcmp(x.GetString(), "nan")) e.real = std::numeric_limits<double>::quiet_NaN();
            else if (!std::strcmp(x.GetString(), "inf")) e.real = std::numeric_limits<double>::infinity();
            else if (!std::strcmp(x.GetString(), "-inf")) e.real = -std::numeric_limits<double>::infinity();
            else return false;
        } else if (type == "s" && x.IsString()) {
            e.type = eng::Settings::Entry::Text;
            e.text.assign(x.GetString(), x.GetStringLength());
        } else {
            return false;
        }
        return true;
    }

    // framesSoFar is the previous event's frame and the lowest one accepted: after 7, another 7
    // passes and 6 is refused. The name is looked up before the exact size is judged, since that
    // depends on the kind.
    bool event(const Value& v, int64_t framesSoFar, AttemptEvent& e) {
        if (!v.IsArray() || v.Size() < 2 || !v[1].IsString()) return false;
        if (!int64In(&v[0], framesSoFar, Attempt::kMaxFrames, e.frame)) return false;
        const char* name = v[1].GetString();
        bool known = false;
        for (const KindName& k : kKinds) {
            if (std::strcmp(k.name, name)) continue;
            e.kind = k.kind;
            known = true;
        }
        if (!known) return false;
        if (e.isTouch())
            return v.Size() == 5 && intIn(&v[2], INT32_MIN, INT32_MAX, e.id) && coordinate(v[3], e.location.x) &&
                   coordinate(v[4], e.location.y);
        if (e.kind == AttemptEvent::Foreground)
            return v.Size() == 3 && int64In(&v[2], -(int64_t(1) << 50), int64_t(1) << 50, e.millis);
        return v.Size() == 2;
    }
};

} // namespace

std::string Attempt::toJson() const {
    rapidjson::StringBuffer buf;
    Writer w(buf);
    auto integer = [&w](const char* key, int64_t v) {
        w.Key(key);
        w.Int64(v);
    };
    auto boolean = [&w](const char* key, bool v) {
        w.Key(key);
        w.Bool(v);
    };
    auto text = [&w](const char* key, const std::string& v) {
        w.Key(key);
        w.String(v.data(), rapidjson::SizeType(v.size()));
    };
    w.StartObject();
    integer("format", kFormat);
    integer("level", level);
    integer("seed", seed);
    w.Key("screen");
    w.StartArray();
    w.Int(width);
    w.Int(height);
    w.EndArray();
    integer("clock", startMillis);
    text("startPhase", phaseName(startPhase));
    text("result", result);
    integer("frames", frames);
    text("hash", hash);
    w.Key("entry");
    // The entry is already JSON and RawValue copies it as it is, so it has to be one valid object
    // or the whole document breaks. An empty entry becomes null, which fromJson refuses with "no
    // level entry".
    if (entry.empty()) w.Null();
    else w.RawValue(entry.data(), entry.size(), rapidjson::kObjectType);
    w.Key("carried");
    w.StartObject();
    boolean("giftPending", carried.giftPending);
    integer("giftKind", carried.giftKind);
    integer("wheelGiftKind", carried.wheelGiftKind);
    boolean("wheelVideoReady", carried.wheelVideoReady);
    boolean("wheelFirstSpinDone", carried.wheelFirstSpinDone);
    boolean("suppressBreakAnim", carried.suppressBreakAnim);
    integer("houseInterCounter", carried.houseInterCounter);
    w.EndObject();
    w.Key("settings");
    w.StartArray();
    for (const auto& e : settings) writeSetting(w, e);
    w.EndArray();
    w.Key("events");
    w.StartArray();
    for (const AttemptEvent& e : events) writeEvent(w, e);
    w.EndArray();
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize());
}

bool Attempt::fromJson(const std::string& text, Attempt& out, std::string& error) {
    out = Attempt();
    Reader r{error};
    if (text.size() > kMaxFileBytes) return r.fail("attempt file too large");
    LevelData::Doc doc = LevelData::parse(text);
    if (!doc || !doc->IsObject()) return r.fail("not a JSON object");
    const Value& root = *doc;
    int format = 0;
    if (!r.intIn(r.member(root, "format"), 1, 1000, format) || format != kFormat)
        return r.fail("unknown attempt format");
    if (!r.intIn(r.member(root, "level"), 1, 1 << 20, out.level)) return r.fail("bad level");
    int64_t seed = 0;
    // Read at 64 bits because the upper half of the uint32_t range does not fit an int.
    if (!r.int64In(r.member(root, "seed"), 0, UINT32_MAX, seed)) return r.fail("bad seed");
    out.seed = uint32_t(seed);
    const Value* screen = r.member(root, "screen");
    if (!screen || !screen->IsArray() || screen->Size() != 2 || !r.intIn(&(*screen)[0], 1, kMaxScreen, out.width) ||
        !r.intIn(&(*screen)[1], 1, kMaxScreen, out.height))
        return r.fail("bad screen");
    if (!r.int64In(r.member(root, "clock"), -(int64_t(1) << 50), int64_t(1) << 50, out.startMillis))
        return r.fail("bad clock");
    const Value* phase = r.member(root, "startPhase");
    const std::string phaseText = phase && phase->IsString() ? phase->GetString() : "";
    if (phaseText == "idle") out.startPhase = StartPhase::Idle;
    else if (phaseText == "queue") out.startPhase = StartPhase::Queue;
    else if (phaseText == "scheduler") out.startPhase = StartPhase::Scheduler;
    else return r.fail("bad startPhase");
    const Value* result = r.member(root, "result");
    if (!result || !result->IsString()) return r.fail("bad result");
    out.result = result->GetString();
    if (!r.int64In(r.member(root, "frames"), 0, kMaxFrames, out.frames)) return r.fail("bad frames");
    const Value* hash = r.member(root, "hash");
    if (!hash || !hash->IsString() || hash->GetStringLength() > 64) return r.fail("bad hash");
    out.hash = hash->GetString();

    const Value* entry = r.member(root, "entry");
    if (!entry || !entry->IsObject()) return r.fail("no level entry");
    // Written out again in compact form, whatever spacing the file used, because placeLevelEntry
    // compares it as text with levelEntryText, which uses the same JsonToString.
    out.entry = levelLayer::JsonToString(*entry);

    const Value* carried = r.member(root, "carried");
    if (!carried || !carried->IsObject()) return r.fail("no carried state");
    CarriedState& c = out.carried;
    // Unlike the carried object itself, these fields may be absent: a missing one keeps its
    // default, while one of the wrong type fails the file.
    if (!r.boolean(*carried, "giftPending", c.giftPending) || !r.integer(*carried, "giftKind", c.giftKind) ||
        !r.integer(*carried, "wheelGiftKind", c.wheelGiftKind) ||
        !r.boolean(*carried, "wheelVideoReady", c.wheelVideoReady) ||
        !r.boolean(*carried, "wheelFirstSpinDone", c.wheelFirstSpinDone) ||
        !r.boolean(*carried, "suppressBreakAnim", c.suppressBreakAnim) ||
        !r.integer(*carried, "houseInterCounter", c.houseInterCounter))
        return r.fail("bad carried state");

    const Value* settings = r.member(root, "settings");
    if (!settings || !settings->IsArray()) return r.fail("no settings");
    for (const Value& v : settings->GetArray()) {
        eng::Settings::Entry e;
        if (!r.setting(v, e)) return r.fail("bad setting");
        out.settings.push_back(std::move(e));
    }

    const Value* events = r.member(root, "events");
    if (!events || !events->IsArray() || events->Size() > kMaxEvents) return r.fail("bad events");
    // Starts at 0, so a negative frame is refused, then follows the events to keep them in order.
    // The check against the attempt's end relies on out.frames having been read above.
    int64_t last = 0;
    for (const Value& v : events->GetArray()) {
        AttemptEvent e;
        if (!r.event(v, last, e) || e.frame > out.frames) return r.fail("bad event");
        last = e.frame;
        out.events.push_back(e);
    }
    return true;
}

} // namespace replay
