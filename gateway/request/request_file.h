// Turns a request payload (fixed-width fields after the four-byte code) into the lines of the
// JSON request file T<n>.txt. Fields are read only as far as the payload goes: a short payload
// gives shorter (or empty) values, never bytes from beyond it. Values are JSON-escaped.
#pragma once

#include <string>
#include <vector>

namespace zentor {

// The file lines for request `code` (a RequestCode number). The codes without fields of
// their own (TCCX, CPTC, ZZTC) give the one line {"LXM":"<code>","IP":"<address>"}.
std::vector<std::string> BuildRequestFile(int code, const std::string& payload,
                                          const std::string& address);

}  // namespace zentor
