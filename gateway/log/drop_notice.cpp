#include "gateway/log/drop_notice.h"

#include "gateway/log/show_message.h"
#include "gateway/text/text_util.h"

namespace zentor {

std::string DroppedText(const std::string& whose, const std::string& what, const std::string& file,
                        const std::string& why) {
    // The reason may quote a host's value: a line break in it must not make a second line.
    return OnOneLine((whose.empty() ? "" : whose + "的") + what + "未送出（TXT/" + file + "）：" + why);
}

void ShowDropped(const std::string& whose, const std::string& what, const std::string& file, const std::string& why) {
    ShowMessage(DroppedText(whose, what, file, why));
}

}  // namespace zentor
