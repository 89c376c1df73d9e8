// The runtime's own state: the handle, the command parameter, the pointer, the environment
// record and message boxes through its sink.
#include <gtest/gtest.h>

#include "tollmere/base/clock.h"
#include "tollmere/base/environment.h"
#include "tollmere/base/message_sink.h"
#include "tollmere/runtime/runtime.h"

namespace tollmere {
namespace {

TEST(RuntimeState, HandlePointerParameterAndEnvironment) {
    FakeClock clock;
    CapturingMessageSink sink;
    Runtime rt(clock, sink);
    EXPECT_EQ(rt.handle(), 0);  // inside the development environment until told otherwise
    rt.set_handle(4711);
    EXPECT_EQ(rt.handle(), 4711);
    rt.set_command_parm("12,op1,3");
    EXPECT_EQ(rt.command_parm(), "12,op1,3");
    EXPECT_EQ(rt.set_pointer(Pointer::HourGlass), Pointer::Arrow);
    EXPECT_EQ(rt.set_pointer(Pointer::Arrow), Pointer::HourGlass);
    EXPECT_EQ(&rt.clock(), &clock);

    Environment env;
    ASSERT_EQ(rt.get_environment(env), 1);
    EXPECT_EQ(env.member(0), 64);
    EXPECT_EQ(env.member(5), 0);  // ports are set up in-process: the mode path
    EXPECT_NE(env.member(6), 4);
    EXPECT_EQ(env.member(99), 0);

    EXPECT_EQ(rt.message_box("标题", "内容", Icon::StopSign), 1);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].title, "标题");
    EXPECT_EQ(sink.boxes()[0].icon, Icon::StopSign);
}

}  // namespace
}  // namespace tollmere
