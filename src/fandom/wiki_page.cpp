#include "fandom/wiki_page.h"

#include <gumbo.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace kestrune::fandom {
namespace {

// The parser does not check its allocations: a failed one ends the process here rather
// than as a write through a null pointer.
void* allocate(void*, std::size_t size) {
    void* block = std::malloc(size);
    if (block == nullptr) std::abort();
    return block;
}

void release(void*, void* block) { std::free(block); }

// Parse errors are not recorded: each record copies the stack of open elements, so a page
// of deeply nested elements would cost memory quadratic in its depth.
GumboOptions parse_options() {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = allocate;
    options.deallocator = release;
    options.max_errors = 0;
    return options;
}

struct OutputDeleter {
    void operator()(GumboOutput* output) const {
        const GumboOptions options = parse_options();
        gumbo_destroy_output(&options, output);
    }
};

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool equals(std::string_view a, std::string_view b, bool ignore_case) {
    if (a.size() != b.size()) return false;
    if (!ignore_case) return a == b;
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// A class selector matches when the element's class list (split on ASCII white space)
// holds the name: exactly, or without regard to ASCII case in quirks mode.
bool has_class(const GumboElement& element, std::string_view name, bool quirks) {
    const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, "class");
    if (attribute == nullptr) return false;
    std::string_view list(attribute->value);
    while (!list.empty()) {
        while (!list.empty() && is_ascii_space(list.front())) list.remove_prefix(1);
        std::size_t end = 0;
        while (end < list.size() && !is_ascii_space(list[end])) ++end;
        if (end > 0 && equals(list.substr(0, end), name, quirks)) return true;
        list.remove_prefix(end);
    }
    return false;
}

bool matches(const GumboNode& node, bool quirks) {
    if (node.type != GUMBO_NODE_ELEMENT) return false;
    const GumboElement& element = node.v.element;
    return element.tag == GUMBO_TAG_PRE && element.tag_namespace == GUMBO_NAMESPACE_HTML &&
           has_class(element, "mw-code", quirks) && has_class(element, "mw-script", quirks);
}

const GumboVector* children_of(const GumboNode& node) {
    // A template's contents are no descendants of it, as in the DOM.
    if (node.type == GUMBO_NODE_DOCUMENT) return &node.v.document.children;
    if (node.type == GUMBO_NODE_ELEMENT) return &node.v.element.children;
    return nullptr;
}

// Pre-order walks without recursion: a hostile page may nest elements very deeply.
template <class Visit>
void walk(const GumboNode* root, Visit&& visit) {
    std::vector<const GumboNode*> pending{root};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (!visit(*node)) return;
        if (const GumboVector* children = children_of(*node)) {
            for (unsigned i = children->length; i-- > 0;)
                pending.push_back(static_cast<const GumboNode*>(children->data[i]));
        }
    }
}

}  // namespace

std::optional<std::string> find_lua_source(std::string_view html) {
    const GumboOptions options = parse_options();
    std::unique_ptr<GumboOutput, OutputDeleter> output(gumbo_parse_with_options(&options, html.data(), html.size()));
    if (!output) return std::nullopt;
    const bool quirks = output->document->v.document.doc_type_quirks_mode == GUMBO_DOCTYPE_QUIRKS;

    const GumboNode* found = nullptr;
    walk(output->document, [&](const GumboNode& node) {
        if (matches(node, quirks)) found = &node;
        return found == nullptr;
    });
    if (found == nullptr) return std::nullopt;

    std::string source;
    walk(found, [&](const GumboNode& node) {
        if (node.type == GUMBO_NODE_TEXT || node.type == GUMBO_NODE_WHITESPACE || node.type == GUMBO_NODE_CDATA)
            source += node.v.text.text;
        return true;
    });
    return source;
}

}  // namespace kestrune::fandom
