// How long handing a composed slip to its printer can take at most, on either route: the wait
// for its port, a write bound for each of its header, lines and footer, the pauses between its
// lines and bytes, and the print scheduler's bounds for a question, a job and its cancel. A
// transaction held open across the printing must let its session stand idle that long.
#pragma once

#include <chrono>

namespace tollmere {

class DataStore;
class Globals;

std::chrono::seconds slip_printing_bound(Globals& g, const DataStore& slip);

}  // namespace tollmere
