#include "gateway/files/host_json.h"

#include <sstream>

#include "gateway/files/exchange_files.h"
#include "gateway/text/gbk.h"
#include "gateway/text/text_util.h"

namespace zentor {
namespace {

// Why a text that is not one JSON object is not: asked only after the parse failed.
std::string WhyNotAnObject(const std::string& gbk, const std::string& utf8, const nlohmann::json& parsed) {
    if (Trim(gbk).empty()) return "文件为空";
    if (gbk.rfind("\xEF\xBB\xBF", 0) == 0) return "以UTF-8字节顺序标记开头，应为GBK文本";
    if (!parsed.is_discarded()) return "不是JSON对象";
    // A stream parse stops after the first value, so an object with text after it reads whole.
    std::istringstream in(utf8);
    nlohmann::json first;
    try {
        in >> first;
    } catch (const nlohmann::json::exception&) {
        return "不是有效的JSON";
    }
    return first.is_object() ? "JSON对象之后还有其他文字" : "不是JSON对象";
}

}  // namespace

std::optional<HostJson> HostJson::Parse(const std::string& gbk_text, std::string* why) {
    const std::string utf8 = GbkToUtf8(gbk_text);
    nlohmann::json j = nlohmann::json::parse(utf8, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (why) *why = WhyNotAnObject(gbk_text, utf8, j);
        return std::nullopt;
    }
    HostJson h;
    h.object_ = std::move(j);
    return h;
}

std::optional<HostJson> HostJson::ReadFile(const std::filesystem::path& file, size_t max_bytes, std::string* why) {
    std::vector<std::string> lines;
    int error = 0;
    if (!ReadTextLines(file, lines, max_bytes, &error)) {
        if (why) *why = FileErrorText(error, max_bytes);
        return std::nullopt;
    }
    return Parse(JoinLines(lines), why);
}

std::optional<std::string> HostJson::Get(const std::string& key, std::string* why) const {
    auto it = object_.find(key);  // keys are ASCII
    if (it == object_.end()) {
        if (why) *why = "缺少\"" + key + "\"";
        return std::nullopt;
    }
    if (it->is_string()) return Utf8ToGbk(it->get<std::string>());
    if (it->is_number() || it->is_boolean()) return it->dump();
    if (why) *why = "\"" + key + "\"不是文本或数字";
    return std::nullopt;
}

}  // namespace zentor
