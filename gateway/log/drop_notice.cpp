#include "gateway/log/drop_notice.h"

#include "gateway/log/show_message.h"

namespace zentor {

std::string DroppedText(const std::string& whose, const std::string& what, const std::string& file,
                        const std::string& why) {
    std::string text = (whose.empty() ? "" : whose + "的") + what + "未送出（TXT/" + file + "）：" + why;
    // The reason may quote a host's value: a line break in it must not make a second line.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

void ShowDropped(const std::string& whose, const std::string& what, const std::string& file, const std::string& why) {
    ShowMessage(DroppedText(whose, what, file, why));
}

}  // namespace zentor
