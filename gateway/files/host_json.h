// The host's JSON files (CONN.txt, Key_CONN.txt, R<n>.txt): all lines joined without a
// separator, parsed as one JSON object. Values come back as GBK text; a number yields the
// text the host wrote for it (12.30 stays 12.30). Anything that is not one object, a missing
// key, or a value that is no text or number (true, false, null, an object, an array) is a plain
// failure, and every failure can say why in words for a person (GBK).
#pragma once

#include <filesystem>
#include <map>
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

    // The value of `key` as GBK text; nullopt when the key is missing or holds no string or
    // number.
    std::optional<std::string> Get(const std::string& key, std::string* why = nullptr) const;

private:
    nlohmann::json object_;
    // The source text of each number among the object's own values: the reader keeps only
    // the value, and would print 12.30 as 12.3 and 1.5e2 as 150.0.
    std::map<std::string, std::string> number_texts_;
};

}  // namespace zentor
