/*
 * Turns the text of a settings file into a Document in two stages. TreeBuilder first folds
 * libyaml's event stream into neutral Node trees, putting a copy of the anchored node wherever an
 * alias stands. The decode functions then match a tree against the Value variants, leaving the
 * meaning of unquoted, untagged scalars to resolve_plain_scalar. parse_config_yaml joins the
 * stages and walks the root mapping itself, because top-level keys follow a looser rule than
 * nested ones. The first error in either stage ends the read, so no partial document is returned.
 */
#include "config/yaml_reader.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <yaml.h>

#include "config/yaml_scalar.h"
#include "core/text.h"

namespace kestrune::config {
namespace {

// libyaml expands the "!!" shorthand to this prefix, so a scalar written with !!int arrives with
// the prefix followed by "int".
constexpr std::string_view kTagPrefix = "tag:yaml.org,2002:";

// The neutral tree of one document, before it is matched against the variants.
struct Node {
    enum class Kind { Scalar, Sequence, Mapping };
    Kind kind = Kind::Scalar;
    std::string text;            // scalar content
    // Also false for an unquoted scalar that carries a tag; decode_scalar then goes by the tag.
    bool plain = false;          // a plain scalar, resolved by the core schema
    std::string tag;             // empty when the node has none
    // For example {a: 1, b: 2} is held as a, 1, b, 2, so a key has an even index and its value the
    // next odd one.
    std::vector<Node> children;  // sequence items; mapping keys and values in turn
};

// Counts the node itself and everything below it: [1, 2] gives 3. This is the price an alias to
// the node pays against the expansion limit.
std::size_t node_count(const Node& node) {
    std::size_t n = 1;
    for (const auto& child : node.children) n += node_count(child);
    return n;
}

// libyaml counts lines and columns from zero, people from one.
std::string mark_text(const yaml_mark_t& mark) {
    return "line " + std::to_string(mark.line + 1) + " column " + std::to_string(mark.column + 1);
}

// "<problem> at line L column C, <context> at line L column C", as far as libyaml knows.
std::string parser_error(const yaml_parser_t& parser) {
    std::string out = parser.problem ? parser.problem : "unknown YAML error";
    const auto& pm = parser.problem_mark;
    if (pm.line != 0 || pm.column != 0)
        out += " at " + mark_text(pm);
    else if (parser.problem_offset != 0)
        out += " at position " + std::to_string(parser.problem_offset);
    if (parser.context) {
        out += ", ";
        out += parser.context;
        const auto& cm = parser.context_mark;
        // The context's place is left out when it equals the problem's, so the message does not
        // name one position twice.
        if ((cm.line != 0 || cm.column != 0) && (cm.line != pm.line || cm.column != pm.column))
            out += " at " + mark_text(cm);
    }
    return out;
}

// libyaml hands over a null pointer for a tag or anchor that is not there; the rest of the builder
// tests for an empty string instead.
std::string optional_text(const yaml_char_t* s) {
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// Builds the tree of every document from libyaml's events, expanding aliases.
class TreeBuilder {
public:
    // Pulls events until the stream ends and returns the root of each document. libyaml reads from
    // the caller's buffer without copying it, so the text must stay alive for the whole loop.
    [[nodiscard]] Result<std::vector<Node>> build(std::string_view text) {
        yaml_parser_t parser;
        if (!yaml_parser_initialize(&parser)) return fail("out of memory");
        // Set up only once initialization has succeeded; from here every return, including the
        // early error ones, releases the parser.
        std::unique_ptr<yaml_parser_t, void (*)(yaml_parser_t*)> guard(&parser, yaml_parser_delete);
        yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        for (;;) {
            yaml_event_t event;
            if (!yaml_parser_parse(&parser, &event)) return fail(parser_error(parser));
            // The event's memory goes at the end of each turn, so handle has to copy whatever text
            // it keeps.
            std::unique_ptr<yaml_event_t, void (*)(yaml_event_t*)> event_guard(&event, yaml_event_delete);
            ++events_;
            if (event.type == YAML_STREAM_END_EVENT) break;
            TRY_VOID(handle(event));
        }
        // Moves the result out and leaves the counters as they are, so a builder is good for one
        // call.
        return std::move(documents_);
    }

private:
    // Containers are built on a stack: a start event pushes an empty node, the events between fill
    // it, and the end event pops it and hands it to its parent. Scalars and aliases are complete
    // at once and go straight to add.
    Result<void> handle(const yaml_event_t& event) {
        switch (event.type) {
            // An anchor is valid only within its own document, so an alias cannot reach back into
            // an earlier one.
            case YAML_DOCUMENT_START_EVENT: anchors_.clear(); return ok();
            case YAML_SCALAR_EVENT: {
                const auto& s = event.data.scalar;
                Node node;
                // Uses the given length, not a terminator, because a double-quoted scalar may
                // contain a NUL character.
                node.text.assign(reinterpret_cast<const char*>(s.value), s.length);
                node.tag = optional_text(s.tag);
                node.plain = s.style == YAML_PLAIN_SCALAR_STYLE && node.tag.empty();
                return add(std::move(node), optional_text(s.anchor));
            }
            case YAML_SEQUENCE_START_EVENT:
                return open(Node::Kind::Sequence, event.data.sequence_start.tag, event.data.sequence_start.anchor);
            case YAML_MAPPING_START_EVENT:
                return open(Node::Kind::Mapping, event.data.mapping_start.tag, event.data.mapping_start.anchor);
            case YAML_SEQUENCE_END_EVENT:
            case YAML_MAPPING_END_EVENT: {
                // The finished node must leave the stack before add runs, since add files it under
                // whatever is then on top. libyaml reports an end event only after its start, so
                // the stack is not empty here.
                Node node = std::move(open_.back());
                std::string anchor = std::move(open_anchors_.back());
                open_.pop_back();
                open_anchors_.pop_back();
                return add(std::move(node), std::move(anchor));
            }
            case YAML_ALIAS_EVENT: {
                // A container's anchor is registered when the container closes, so an alias inside
                // its own anchored node, as in &a [*a], is unknown unless an earlier node used the
                // same name.
                const auto it = anchors_.find(optional_text(event.data.alias.anchor));
                if (it == anchors_.end()) return fail("unknown anchor at " + mark_text(event.start_mark));
                // A small document must not unfold into a huge one through nested aliases.
                expanded_ += it->second.size;
                // Checked before the copy is made. The allowance grows with the events read so
                // far: at the 20th event, aliases may have produced 100 * 20 + 1000 = 3000 nodes
                // in total.
                if (expanded_ > 100 * events_ + 1000) return fail("repetition limit exceeded");
                return add(it->second.node, {});
            }
            default: return ok();
        }
    }

    // Tests the containers already open before pushing another, so up to 129 are open at once: the
    // root mapping and 128 inside it. Both stacks are pushed together to keep their tops on the
    // same container.
    Result<void> open(Node::Kind kind, const yaml_char_t* tag, const yaml_char_t* anchor) {
        // The document's own mapping holds the values, each as deep as a written value may be.
        if (open_.size() >= static_cast<std::size_t>(kMaxNesting) + 1) return fail("recursion limit exceeded");
        Node node;
        node.kind = kind;
        node.tag = optional_text(tag);
        open_.push_back(std::move(node));
        open_anchors_.push_back(optional_text(anchor));
        return ok();
    }

    // Files a completed node under the innermost open container, or as a document's root when none
    // is open. An anchored node is first copied into the table, which has to happen before the
    // node is moved away.
    Result<void> add(Node node, std::string anchor) {
        if (!anchor.empty()) {
            const std::size_t size = node_count(node);
            // A name used again replaces the earlier anchor, so an alias refers to the latest node
            // of that name before it.
            anchors_.insert_or_assign(std::move(anchor), Anchored{node, size});
        }
        if (open_.empty())
            documents_.push_back(std::move(node));
        else
            open_.back().children.push_back(std::move(node));
        return ok();
    }

    struct Anchored {
        Node node;
        // Kept from registration time, so an alias can be charged without walking the node again.
        std::size_t size;
    };
    std::vector<Node> documents_;
    // The containers not yet closed, innermost last.
    std::vector<Node> open_;
    // Runs parallel to open_, with an empty string for a container without an anchor.
    std::vector<std::string> open_anchors_;
    std::unordered_map<std::string, Anchored> anchors_;
    std::size_t events_ = 0;
    std::size_t expanded_ = 0;
};

Result<Value> decode_value(const Node& node);

// Reads a scalar in one of three ways: unquoted and untagged by the core schema, quoted or marked
// as a string as its literal text, and with another core tag only if the text fits that type. A
// tag outside the core schema is refused.
Result<Value> decode_scalar(const Node& node) {
    if (node.plain) {
        struct Visitor {
            const Node& node;
            Value operator()(PlainNull) const { return Value(); }
            Value operator()(PlainText) const { return Value(node.text); }
            Value operator()(bool b) const { return Value(b); }
            Value operator()(std::int64_t n) const { return Value(n); }
            // Integer refuses what lies above its range; Float takes any number.
            Value operator()(PlainUnsigned u) const { return Value(static_cast<double>(u.value)); }
            Value operator()(double d) const { return Value(d); }
        };
        return std::visit(Visitor{node}, resolve_plain_scalar(node.text));
    }
    // Quoting alone makes a text: "12" in quotes is the String 12, and so is an unquoted 12 tagged
    // with ! or !!str.
    if (node.tag.empty() || node.tag == "!" || node.tag == std::string(kTagPrefix) + "str") return Value(node.text);

    // An explicit core tag allows only the readings of its own type.
    const PlainScalar plain = resolve_plain_scalar(node.text);
    const std::string_view tag = node.tag;
    if (tag.substr(0, kTagPrefix.size()) == kTagPrefix) {
        // Quotes no longer matter once there is a tag, so !!int "12" is the Integer 12, while
        // !!int 1.5 matches no line here and ends in the error.
        const std::string_view type = tag.substr(kTagPrefix.size());
        if (type == "null" && std::holds_alternative<PlainNull>(plain)) return Value();
        if (type == "bool" && std::holds_alternative<bool>(plain)) return Value(std::get<bool>(plain));
        if (type == "int" && std::holds_alternative<std::int64_t>(plain)) return Value(std::get<std::int64_t>(plain));
        if (type == "int" && std::holds_alternative<PlainUnsigned>(plain))
            return Value(static_cast<double>(std::get<PlainUnsigned>(plain).value));
        // The one tag that widens: !!float 1 gives the Float 1.0, although the bare text resolves
        // to an integer.
        if (type == "float") {
            if (const auto* d = std::get_if<double>(&plain)) return Value(*d);
            if (const auto* n = std::get_if<std::int64_t>(&plain)) return Value(static_cast<double>(*n));
            if (const auto* u = std::get_if<PlainUnsigned>(&plain)) return Value(static_cast<double>(u->value));
        }
    }
    return fail(kNoVariantError);
}

Result<Value> decode_value(const Node& node) {
    switch (node.kind) {
        case Node::Kind::Scalar: return decode_scalar(node);
        case Node::Kind::Sequence: {
            // The only tag a sequence may carry is the core one for sequences; the same holds for
            // mappings below, so a !!set is refused.
            if (!node.tag.empty() && node.tag != std::string(kTagPrefix) + "seq") return fail(kNoVariantError);
            Value::List list;
            list.reserve(node.children.size());
            for (const auto& child : node.children) list.push_back(TRY(decode_value(child)));
            return Value(std::move(list));
        }
        case Node::Kind::Mapping: {
            if (!node.tag.empty() && node.tag != std::string(kTagPrefix) + "map") return fail(kNoVariantError);
            Value::Map map;
            for (std::size_t i = 0; i + 1 < node.children.size(); i += 2) {
                // A key must read as a text: a number, boolean or null key refuses the map.
                const Node& key_node = node.children[i];
                if (key_node.kind != Node::Kind::Scalar) return fail(kNoVariantError);
                // A quoted "1" is a valid key here while a bare 1 is not, since the latter decodes
                // to an Integer.
                auto key = decode_scalar(key_node);
                if (!key || !key->as_string()) return fail(kNoVariantError);
                // When a key is repeated, the last value stays.
                map.insert_or_assign(std::move(*key->as_string()), TRY(decode_value(node.children[i + 1])));
            }
            return Value(std::move(map));
        }
    }
    return fail(kNoVariantError);
}

// How a root that is no mapping is named in the error.
std::string unexpected_root(const Node& root) {
    if (root.kind == Node::Kind::Sequence) return "sequence";
    if (root.kind == Node::Kind::Mapping) return "map";
    // A quoted or tagged scalar is reported as a string without resolving it.
    if (!root.plain) return "string " + text::debug_quote(root.text);
    struct Visitor {
        const Node& root;
        std::string operator()(PlainNull) const { return "unit value"; }
        std::string operator()(PlainText) const { return "string " + text::debug_quote(root.text); }
        std::string operator()(bool b) const { return b ? "boolean `true`" : "boolean `false`"; }
        // Shows the number as it was written, so 0x10 is not turned into 16 in the message.
        std::string operator()(std::int64_t) const { return "integer `" + root.text + "`"; }
        std::string operator()(PlainUnsigned) const { return "integer `" + root.text + "`"; }
        std::string operator()(double) const { return "floating point `" + root.text + "`"; }
    };
    return std::visit(Visitor{root}, resolve_plain_scalar(root.text));
}

}  // namespace

Result<Document> parse_config_yaml(std::string_view text) {
    const std::vector<Node> documents = TRY(TreeBuilder().build(text));
    // Empty text, or text with nothing but comments, yields no document at all and fails here,
    // unlike a lone "---", which yields one empty scalar.
    if (documents.empty()) return fail("EOF while parsing a value");
    if (documents.size() > 1) return fail("deserializing from YAML containing more than one document is not supported");

    const Node& root = documents.front();
    // A document left empty ("---" alone) is an empty settings document.
    if (root.kind == Node::Kind::Scalar && root.plain && root.text.empty()) return Document{};
    if (root.kind != Node::Kind::Mapping) return fail("invalid type: " + unexpected_root(root) + ", expected a map");

    Document document;
    // Keys are taken by their text without being resolved: 1: x is accepted here under the key
    // "1", though the same pair in a nested map is refused. Keys 1 and "1" are therefore the same
    // setting, and the later one wins.
    for (std::size_t i = 0; i + 1 < root.children.size(); i += 2) {
        const Node& key = root.children[i];
        // A top-level key is the text of its scalar, whatever that text looks like.
        if (key.kind == Node::Kind::Sequence) return fail("invalid type: sequence, expected a string");
        if (key.kind == Node::Kind::Mapping) return fail("invalid type: map, expected a string");
        auto decoded = TRY(decode_value(root.children[i + 1]));
        document.insert_or_assign(key.text, std::move(decoded));
    }
    return document;
}

}  // namespace kestrune::config
