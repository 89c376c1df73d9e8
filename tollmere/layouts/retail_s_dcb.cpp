/*
 * Packs retail_s_dcb into its 83-byte little-endian image and reads it back. The single field list
 * in each_field drives both directions through a cursor that advances by each field's size, so
 * packing and reading always agree on order.
 */
#include "tollmere/layouts/retail_s_dcb.h"

namespace tollmere {

namespace {

// Walks the image field by field in declaration order, in either direction.
class ImageCursor {
public:
    explicit ImageCursor(std::uint8_t* bytes) : bytes_(bytes) {}

    template <typename T>
    void put(T value) {
        // Widening through the unsigned type avoids sign extension: parity -2 becomes 0xFFFE and
        // is written as FE FF.
        auto raw = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<T>>(value));
        for (std::size_t i = 0; i < sizeof(T); ++i) bytes_[at_++] = static_cast<std::uint8_t>(raw >> (8 * i));
    }

    template <typename T>
    void get(T& value) {
        std::uint32_t raw = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) raw |= static_cast<std::uint32_t>(bytes_[at_++]) << (8 * i);
        value = static_cast<T>(static_cast<std::make_unsigned_t<T>>(raw));
    }

private:
    std::uint8_t* bytes_;
    std::size_t at_ = 0;
};

// Must follow the declaration order and add up to kImageSize; a field missing here is neither
// written nor read.
template <typename Record, typename Visit>
void each_field(Record& r, Visit&& visit) {
    visit(r.dcblength), visit(r.baudrate), visit(r.fbinary), visit(r.fparity), visit(r.foutxctsflow);
    visit(r.foutxdsrflow), visit(r.fdtrcontrol), visit(r.fdsrsensitivity), visit(r.ftxcontinueonxoff);
    visit(r.foutx), visit(r.finx), visit(r.ferrorchar), visit(r.fnull), visit(r.frtscontrol);
    visit(r.fabortonerror), visit(r.fdummy2), visit(r.wreserved), visit(r.xonlim), visit(r.xofflim);
    visit(r.bytesize), visit(r.parity), visit(r.stopbits), visit(r.xonchar), visit(r.xoffchar);
    visit(r.errorchar), visit(r.eofchar), visit(r.evtchar), visit(r.wreserved1);
}

}  // namespace

retail_s_dcb::Image retail_s_dcb::image() const {
    Image out{};
    ImageCursor cursor(out.data());
    each_field(*this, [&](const auto& field) { cursor.put(field); });
    return out;
}

void retail_s_dcb::read_image(const Image& image) {
    // The cursor needs a writable pointer, so reading walks a copy and leaves the caller's image
    // untouched.
    Image copy = image;
    ImageCursor cursor(copy.data());
    each_field(*this, [&](auto& field) { cursor.get(field); });
}

}  // namespace tollmere
