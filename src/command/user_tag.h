#pragma once
// The tag commands' argument type: the rule list of "save_tag_configs" is read with the
// rules' own JSON form, so the page sees that form's errors.

#include <vector>

#include "analysis/user_tag/tag_config.h"
#include "analysis/user_tag/tag_config_json.h"
#include "ipc/args.h"

// An argument type is a specialisation of the page contract's decoder.
namespace kestrune::ipc {

template <>
struct ArgDecoder<std::vector<analysis::user_tag::TagConfig>> {
    [[nodiscard]] static Result<std::vector<analysis::user_tag::TagConfig>> decode(const Json& value) {
        return analysis::user_tag::tag_configs_from_json(value);
    }
};

}  // namespace kestrune::ipc
