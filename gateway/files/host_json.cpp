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

// The source text of every number that is a value of the object `utf8` holds, by key (the
// last of a key given twice, as the reader keeps). Only asked of a text the reader took as
// one object, so the walk need not check what it steps over.
std::map<std::string, std::string> NumberTexts(const std::string& utf8) {
    std::map<std::string, std::string> texts;
    size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    auto skip_blanks = [&] {
        while (i < utf8.size() && blank(utf8[i])) ++i;
    };
    auto skip_string = [&] {  // from its opening quote to past its closing one
        for (++i; utf8[i] != '"'; ++i)
            if (utf8[i] == '\\') ++i;
        ++i;
    };
    auto skip_value = [&] {
        int depth = 0;
        while (i < utf8.size()) {
            const char c = utf8[i];
            if (c == '"') {
                skip_string();
                if (depth == 0) return;
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0) return;  // the end of the object the value stands in
                if (--depth == 0) {
                    ++i;
                    return;
                }
            } else if (depth == 0 && (c == ',' || blank(c))) {
                return;
            }
            ++i;
        }
    };
    skip_blanks();
    ++i;  // {
    for (;;) {
        skip_blanks();
        if (i >= utf8.size() || utf8[i] != '"') break;  // an empty object
        const size_t key_at = i;
        skip_string();
        const std::string token = utf8.substr(key_at, i - key_at);
        // A key with an escape in it is read as the reader reads it, so both name it alike.
        const std::string key = token.find('\\') == std::string::npos
                                    ? token.substr(1, token.size() - 2)
                                    : nlohmann::json::parse(token).get<std::string>();
        skip_blanks();
        ++i;  // :
        skip_blanks();
        const size_t value_at = i;
        skip_value();
        const char first = utf8[value_at];
        if (first == '-' || (first >= '0' && first <= '9')) {
            texts[key] = utf8.substr(value_at, i - value_at);
        } else {
            texts.erase(key);
        }
        skip_blanks();
        if (i >= utf8.size() || utf8[i] != ',') break;
        ++i;
    }
    return texts;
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
    h.number_texts_ = NumberTexts(utf8);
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
    if (it->is_number()) {
        const auto text = number_texts_.find(key);
        return text != number_texts_.end() ? text->second : it->dump();
    }
    if (why) *why = "\"" + key + "\"不是文本或数字";
    return std::nullopt;
}

}  // namespace zentor
