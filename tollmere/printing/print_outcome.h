// What became of output handed to a printer (a job to the print scheduler, bytes to a port):
// whether it all went, and when it did not, whether something of it may be on paper all the
// same and why it did not go. Returned by the call that prints, never read afterwards.
#pragma once

#include <string>
#include <utility>

namespace tollmere {

struct PrintOutcome {
    bool printed = false;
    // Not printed as far as anyone can tell, but something of it may print or be printed:
    // bytes reached the port, or the scheduler holds a job it did not take a cancel for.
    bool may_still_print = false;
    std::string why;  // GBK; "" when printed
    int job = 0;      // the scheduler's number of the job when one was made and kept

    static PrintOutcome done(int job = 0) { return {true, false, "", job}; }
    static PrintOutcome failed(std::string why, bool may_still_print = false) {
        return {false, may_still_print, std::move(why), 0};
    }
};

}  // namespace tollmere
