// A record of what was asked of a data window, in order: every Describe and Modify with its
// answer, every SetRedraw, SetSort and Sort with its result. Hung on a control or a drop-down
// child, it shows the exact statements a routine sent; the runtime's own drawing is not in it.
#pragma once

#include <string>
#include <vector>

namespace tollmere {

struct ProbeCall {
    std::string operation;  // "Describe", "Modify", "SetRedraw", "SetSort", "Sort"
    std::string argument;   // the text sent; "true" or "false" for SetRedraw; "" for Sort
    std::string result;     // the answer: a text, or the number returned
    friend bool operator==(const ProbeCall&, const ProbeCall&) = default;
};

struct ControlProbe {
    std::vector<ProbeCall> calls;
    void record(std::string operation, std::string argument, std::string result) {
        calls.push_back({std::move(operation), std::move(argument), std::move(result)});
    }
};

}  // namespace tollmere
