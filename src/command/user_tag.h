#pragma once
// The tag commands' argument type: the rule list of "save_tag_configs" is read with the
// rules' own JSON form, so the page sees that form's errors.

#include <vector>

#include "command/args.h"
#include "analysis/user_tag/tag_config.h"
#include "analysis/user_tag/tag_config_json.h"

namespace kestrune::command {

template <>
struct ArgDecoder<std::vector<user_tag::TagConfig>> {
    [[nodiscard]] static Result<std::vector<user_tag::TagConfig>> decode(const Json& value) {
        return user_tag::tag_configs_from_json(value);
    }
};

}  // namespace kestrune::command
