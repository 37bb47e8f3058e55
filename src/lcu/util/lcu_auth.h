#pragma once
// The game client's credentials as its command line gives them.

#include <string>

namespace kestrune::lcu::util {

struct LcuAuth {
    std::string token;  // "remoting-auth-token": the password of user "riot"
    std::string port;   // "app-port": kept as text, checked to be 1 to 65535 when read

    [[nodiscard]] bool empty() const { return token.empty() || port.empty(); }
    bool operator==(const LcuAuth&) const = default;
};

}  // namespace kestrune::lcu::util
