#pragma once
// Calls a command of the real table the way the shell does and waits for its answer.

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "command/dispatcher.h"

namespace kestrune::test {

// The compact JSON answer or the error text; "not found" when the table has no such row.
inline Result<std::string> call_command(std::string_view name, command::Json args = command::Json::object()) {
    auto promise = std::make_shared<std::promise<Result<std::string>>>();
    auto answer = promise->get_future();
    command::Invocation invocation;
    invocation.name = std::string(name);
    invocation.payload = std::move(args);
    invocation.responder = command::Responder([promise](Result<std::string> r) { promise->set_value(std::move(r)); });
    if (!command::dispatch_command(invocation)) return fail("not found");
    if (answer.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return fail("no answer");
    return answer.get();
}

}  // namespace kestrune::test
