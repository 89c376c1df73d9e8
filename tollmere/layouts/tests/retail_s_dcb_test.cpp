/*
 * Checks retail_s_dcb's byte image at the offsets its field widths give, and that reading an image
 * back restores the same record.
 */
#include "tollmere/layouts/retail_s_dcb.h"

#include <gtest/gtest.h>

namespace tollmere {
namespace {

// Multi-byte fields get distinct bytes so that both the offset and the low-byte-first order show;
// untouched fields stay zero.
TEST(RetailSDcb, ImageIsTheFieldsInOrderWithoutGaps) {
    retail_s_dcb r;
    r.dcblength = 0x04030201;
    r.baudrate = 9600;
    r.fdtrcontrol = 0xAABBCCDD;
    r.fdummy2 = 0x11223344;
    r.wreserved = 0x5566;
    r.bytesize = 8;
    r.parity = -2;
    r.stopbits = 1;
    r.xonchar = 0x11;
    r.evtchar = static_cast<char>(0x80);
    r.wreserved1 = 0x7788;
    const auto image = r.image();
    ASSERT_EQ(image.size(), 83u);
    EXPECT_EQ(image[0], 0x01);
    EXPECT_EQ(image[3], 0x04);
    EXPECT_EQ(image[4], 0x80);  // 9600 = 0x2580, low byte first
    EXPECT_EQ(image[5], 0x25);
    EXPECT_EQ(image[24], 0xDD);  // fdtrcontrol ends the 28-byte block
    EXPECT_EQ(image[27], 0xAA);
    EXPECT_EQ(image[60], 0x44);  // fdummy2, the 16th 32-bit field
    EXPECT_EQ(image[64], 0x66);  // wreserved
    EXPECT_EQ(image[70], 8);     // bytesize
    EXPECT_EQ(image[72], 0xFE);  // parity -2
    EXPECT_EQ(image[73], 0xFF);
    EXPECT_EQ(image[74], 1);  // stopbits
    EXPECT_EQ(image[76], 0x11);  // xonchar
    EXPECT_EQ(image[80], 0x80);  // evtchar
    EXPECT_EQ(image[81], 0x88);  // wreserved1
    EXPECT_EQ(image[82], 0x77);
}

// A round trip over fields of each width, including wreserved1 at its 16-bit maximum.
TEST(RetailSDcb, ImageReadsBackIntoTheSameFields) {
    retail_s_dcb r;
    r.baudrate = 2400;
    r.frtscontrol = 3;
    r.xofflim = 512;
    r.bytesize = 8;
    r.parity = 8;
    r.stopbits = 1;
    r.eofchar = 'z';
    r.wreserved1 = 0xFFFF;
    retail_s_dcb back;
    back.read_image(r.image());
    // Equal images mean every field came back, not only the ones checked below.
    EXPECT_EQ(back.image(), r.image());
    EXPECT_EQ(back.parity, 8);
    EXPECT_EQ(back.wreserved1, 0xFFFF);
}

}  // namespace
}  // namespace tollmere
