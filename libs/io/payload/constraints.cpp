#include "io/payload/constraints.hpp"

namespace plandrix::io::payload {

using nlohmann::json;

namespace {

PayloadError refused(std::string message) { return PayloadError{std::move(message)}; }

Read<std::uint32_t> read_u32(const json& v) {
    PAYLOAD_TRY(const std::uint64_t x, read_unsigned(v, 0xFFFFFFFFu));
    return static_cast<std::uint32_t>(x);
}

Read<std::uint64_t> read_u64(const json& v) { return read_unsigned(v, UINT64_MAX); }
Read<double> read_number(const json& v) { return read_f64(v); }

template <class T, class F>
auto list_of(F read_one) {
    return [read_one](const json& v) { return read_list<T>(v, read_one); };
}

// The record opened by the shared rules, then read by `read`.
template <class F>
std::invoke_result_t<F, const RecordReader&> record(const json& v, std::initializer_list<std::string_view> keys,
                                                    std::size_t required, F&& read) {
    auto r = RecordReader::open(v, keys, required);
    if (!r) return std::unexpected(r.error());
    return read(*r);
}

template <class T, class F>
Read<T> required(const RecordReader& r, std::string_view key, F&& read) {
    PAYLOAD_TRY(const json* v, r.need(key));
    return read(*v);
}

// A kind without data as its name; a distance as {"distance": orientation};
// an object with one member naming a plain kind must hold null.
Read<doc::ConstraintKind> read_kind(const json& v) {
    if (v.is_string()) {
        if (auto k = doc::ConstraintKind::from_name(v.get<std::string>())) return *k;
        return std::unexpected(refused("unknown constraint kind " + v.dump()));
    }
    if (!v.is_object() || v.size() != 1) return std::unexpected(refused("expected a constraint kind"));
    const std::string& key = v.begin().key();
    const json& value = v.begin().value();
    if (key == "distance") {
        PAYLOAD_TRY(const std::string name, read_variant_name(value));
        const auto o = doc::distance_orientation_from_name(name);
        if (!o) return std::unexpected(refused("unknown distance orientation `" + name + "`"));
        return doc::ConstraintKind{doc::ConstraintType::Distance, *o};
    }
    const auto k = doc::ConstraintKind::from_name(key);
    if (!k || !value.is_null()) return std::unexpected(refused("unknown constraint kind `" + key + "`"));
    return *k;
}

void write_kind(JsonWriter& w, const doc::ConstraintKind& k) {
    if (k.type == doc::ConstraintType::Distance)
        w.begin_object().key("distance").string(doc::distance_orientation_name(k.orientation)).end_object();
    else
        w.string(k.name());
}

// The kind first; the index is held until the kind is known, and is needed
// exactly for a vertex or a segment (null counts as absent for the rest).
Read<doc::Sub> read_sub(const json& v) {
    return record(v, {"kind", "index"}, 1, [](const RecordReader& r) -> Read<doc::Sub> {
        PAYLOAD_TRY(const std::string name, required<std::string>(r, "kind", read_string));
        const auto kind = doc::Sub::from_name(name);
        if (!kind) return std::unexpected(refused("unknown sub kind `" + name + "`"));
        doc::Sub sub{*kind, 0};
        const json* index = r.find("index");
        if (sub.has_index()) {
            if (!index || index->is_null()) return std::unexpected(refused("missing field `index`"));
            PAYLOAD_TRY(sub.index, read_u32(*index));
        } else if (index && !index->is_null()) {
            return std::unexpected(refused("`index` is only for a vertex or a segment"));
        }
        return sub;
    });
}

Read<doc::GeomRef> read_ref(const json& v) {
    return record(v, {"handle", "sub"}, 1, [](const RecordReader& r) -> Read<doc::GeomRef> {
        doc::GeomRef ref;
        PAYLOAD_TRY(ref.handle, required<std::uint64_t>(r, "handle", read_u64));
        PAYLOAD_TRY(ref.sub, member_or(r, "sub", doc::Sub{}, read_sub));
        return ref;
    });
}

Read<doc::Constraint> read_constraint(const json& v) {
    return record(v, {"id", "kind", "refs", "name", "expr"}, 3, [](const RecordReader& r) -> Read<doc::Constraint> {
        doc::Constraint c;
        PAYLOAD_TRY(c.id, required<std::uint32_t>(r, "id", read_u32));
        PAYLOAD_TRY(c.kind, required<doc::ConstraintKind>(r, "kind", read_kind));
        PAYLOAD_TRY(c.refs, required<std::vector<doc::GeomRef>>(r, "refs", list_of<doc::GeomRef>(read_ref)));
        PAYLOAD_TRY(c.name, member_or(r, "name", std::string{}, read_string));
        PAYLOAD_TRY(c.expr, member_or(r, "expr", std::string{}, read_string));
        return c;
    });
}

Read<doc::Parameter> read_parameter(const json& v) {
    return record(v, {"name", "expr", "description"}, 2, [](const RecordReader& r) -> Read<doc::Parameter> {
        doc::Parameter p;
        PAYLOAD_TRY(p.name, required<std::string>(r, "name", read_string));
        PAYLOAD_TRY(p.expr, required<std::string>(r, "expr", read_string));
        PAYLOAD_TRY(p.description, member_or(r, "description", std::string{}, read_string));
        return p;
    });
}

Read<std::uint8_t> read_u8(const json& v) {
    PAYLOAD_TRY(const std::uint64_t x, read_unsigned(v, 255));
    return static_cast<std::uint8_t>(x);
}

Read<doc::ParametricSettings> read_settings(const json& v) {
    return record(v,
                  {"infer", "distanceTolerance", "angleTolerance", "autoTypes", "barsVisible", "barExceptions",
                   "dimsVisible", "dimExceptions", "barTransparency"},
                  0, [](const RecordReader& r) -> Read<doc::ParametricSettings> {
                      const doc::ParametricSettings d;
                      doc::ParametricSettings s;
                      PAYLOAD_TRY(s.infer, member_or(r, "infer", d.infer, read_bool));
                      PAYLOAD_TRY(s.distance_tolerance, member_or(r, "distanceTolerance", d.distance_tolerance, read_number));
                      PAYLOAD_TRY(s.angle_tolerance, member_or(r, "angleTolerance", d.angle_tolerance, read_number));
                      PAYLOAD_TRY(s.auto_types, member_or(r, "autoTypes", d.auto_types, list_of<std::string>(read_string)));
                      PAYLOAD_TRY(s.bars_visible, member_or(r, "barsVisible", d.bars_visible, read_bool));
                      PAYLOAD_TRY(s.bar_exceptions,
                                  member_or(r, "barExceptions", d.bar_exceptions, list_of<std::uint64_t>(read_u64)));
                      PAYLOAD_TRY(s.dims_visible, member_or(r, "dimsVisible", d.dims_visible, read_bool));
                      PAYLOAD_TRY(s.dim_exceptions,
                                  member_or(r, "dimExceptions", d.dim_exceptions, list_of<std::uint64_t>(read_u64)));
                      PAYLOAD_TRY(s.bar_transparency, member_or(r, "barTransparency", d.bar_transparency, read_u8));
                      return s;
                  });
}

Read<doc::Parametric> read_parametric(const json& v) {
    return record(v, {"parameters", "settings"}, 0, [](const RecordReader& r) -> Read<doc::Parametric> {
        doc::Parametric p;
        PAYLOAD_TRY(p.parameters,
                    member_or(r, "parameters", std::vector<doc::Parameter>{}, list_of<doc::Parameter>(read_parameter)));
        PAYLOAD_TRY(p.settings, member_or(r, "settings", doc::ParametricSettings{}, read_settings));
        return p;
    });
}

}  // namespace

bool parametric_is_default(const doc::Parametric& p) {
    const doc::ParametricSettings d;
    const doc::ParametricSettings& s = p.settings;
    return p.parameters.empty() && s.infer == d.infer && s.distance_tolerance == d.distance_tolerance &&
           s.angle_tolerance == d.angle_tolerance && s.auto_types == d.auto_types && s.bars_visible == d.bars_visible &&
           s.bar_exceptions.empty() && s.dims_visible == d.dims_visible && s.dim_exceptions.empty() &&
           s.bar_transparency == d.bar_transparency;
}

std::optional<std::string> constraints_payload_text(const std::vector<doc::Constraint>& constraints,
                                                    const doc::Parametric& parametric) {
    if (constraints.empty() && parametric_is_default(parametric)) return std::nullopt;
    JsonWriter w;
    w.begin_object().key("version").u64(1).key("constraints").begin_array();
    for (const doc::Constraint& c : constraints) {
        w.begin_object().key("id").u64(c.id).key("kind");
        write_kind(w, c.kind);
        w.key("refs").begin_array();
        for (const doc::GeomRef& ref : c.refs) {
            w.begin_object().key("handle").u64(ref.handle).key("sub").begin_object().key("kind").string(ref.sub.name());
            if (ref.sub.has_index()) w.key("index").u64(ref.sub.index);
            w.end_object().end_object();
        }
        w.end_array();
        w.key("name").string(c.name).key("expr").string(c.expr).end_object();
    }
    w.end_array().key("parametric").begin_object().key("parameters").begin_array();
    for (const doc::Parameter& p : parametric.parameters)
        w.begin_object().key("name").string(p.name).key("expr").string(p.expr).key("description").string(p.description).end_object();
    w.end_array();
    const doc::ParametricSettings d;
    const doc::ParametricSettings& s = parametric.settings;
    w.key("settings").begin_object();
    w.key("infer").boolean(s.infer);
    w.key("distanceTolerance").f64(s.distance_tolerance, d.distance_tolerance);
    w.key("angleTolerance").f64(s.angle_tolerance, d.angle_tolerance);
    w.key("autoTypes").begin_array();
    for (const std::string& t : s.auto_types) w.string(t);
    w.end_array();
    w.key("barsVisible").boolean(s.bars_visible);
    w.key("barExceptions").begin_array();
    for (std::uint64_t h : s.bar_exceptions) w.u64(h);
    w.end_array();
    w.key("dimsVisible").boolean(s.dims_visible);
    w.key("dimExceptions").begin_array();
    for (std::uint64_t h : s.dim_exceptions) w.u64(h);
    w.end_array();
    w.key("barTransparency").u64(s.bar_transparency);
    w.end_object().end_object().end_object();
    return w.take();
}

Read<ConstraintsPayload> constraints_from_json(std::string_view text) {
    PAYLOAD_TRY(const json value, parse_json(text));
    return record(value, {"version", "constraints", "parametric"}, 1,
                  [](const RecordReader& r) -> Read<ConstraintsPayload> {
                      PAYLOAD_TRY(const std::uint32_t version, required<std::uint32_t>(r, "version", read_u32));
                      ConstraintsPayload p;
                      PAYLOAD_TRY(p.constraints, member_or(r, "constraints", std::vector<doc::Constraint>{},
                                                           list_of<doc::Constraint>(read_constraint)));
                      PAYLOAD_TRY(p.parametric, member_or(r, "parametric", doc::Parametric{}, read_parametric));
                      if (version != 1) return std::unexpected(refused("unsupported constraints version"));
                      if (p.constraints.size() > kMaxConstraints)
                          return std::unexpected(refused("more than 1000000 constraints"));
                      return p;
                  });
}

}  // namespace plandrix::io::payload
