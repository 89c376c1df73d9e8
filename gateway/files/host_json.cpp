#include "gateway/files/host_json.h"

#include "gateway/files/exchange_files.h"
#include "gateway/text/gbk.h"
#include "gateway/text/text_util.h"

namespace zentor {

std::optional<HostJson> HostJson::Parse(const std::string& gbk_text) {
    nlohmann::json j = nlohmann::json::parse(GbkToUtf8(gbk_text), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    HostJson h;
    h.object_ = std::move(j);
    return h;
}

std::optional<HostJson> HostJson::ReadFile(const std::filesystem::path& file, size_t max_bytes) {
    std::vector<std::string> lines;
    if (!ReadTextLines(file, lines, max_bytes)) return std::nullopt;
    return Parse(JoinLines(lines));
}

std::optional<std::string> HostJson::Get(const std::string& key) const {
    auto it = object_.find(key);  // keys are ASCII
    if (it == object_.end()) return std::nullopt;
    if (it->is_string()) return Utf8ToGbk(it->get<std::string>());
    if (it->is_number() || it->is_boolean()) return it->dump();
    return std::nullopt;
}

}  // namespace zentor
