// The host's JSON files (CONN.txt, Key_CONN.txt, R<n>.txt): all lines joined without a
// separator, parsed as one JSON object. Values come back as GBK text; a number yields its
// decimal text. Anything that is not one object, or a missing key, is a plain failure, and
// every failure can say why in words for a person (GBK).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zentor {

class HostJson {
public:
    static std::optional<HostJson> Parse(const std::string& gbk_text, std::string* why = nullptr);
    // Nothing for a file that is not a regular file of at most `max_bytes`.
    static std::optional<HostJson> ReadFile(const std::filesystem::path& file, size_t max_bytes,
                                            std::string* why = nullptr);

    // The value of `key` as GBK text; nullopt when the key is missing or holds no
    // string, number or boolean.
    std::optional<std::string> Get(const std::string& key, std::string* why = nullptr) const;

private:
    nlohmann::json object_;
};

}  // namespace zentor
