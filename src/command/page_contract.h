#pragma once
// The page contract's names as the command bindings write them: the bindings speak of
// invocations, payloads and arguments, which the shell hands over through ipc.

#include "ipc/args.h"
#include "ipc/invocation.h"

namespace kestrune::command {

using ipc::ArgDecoder;
using ipc::BytesPayload;
using ipc::decode_arg;
using ipc::describe_unexpected;
using ipc::find_arg;
using ipc::invalid_args;
using ipc::invalid_type;
using ipc::invalid_value;
using ipc::Invocation;
using ipc::Json;
using ipc::Payload;
using ipc::Responder;

}  // namespace kestrune::command
