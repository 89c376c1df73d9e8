// The runtime's message object (the application global `message`): what an event leaves for
// the runtime when it ends without a result of its own. The application creates one with its
// other standard globals; a host that loads the library brings its own.
#pragma once

namespace tollmere {

struct MessageObject {
    long returnvalue = 0;    // the result an event hands back when it sets none itself
};

}  // namespace tollmere
