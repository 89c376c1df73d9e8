// A layout's object list ("DataWindow.Objects": object names separated by tabs) as names. The
// grid reads it two ways that agree on a list of ordinary names and differ only at its edges;
// each reading decides which names are then asked about, so neither may move:
// - EveryField (the uniform header): every tab ends a name. An empty list is one empty name,
//   two tabs in a row give an empty name between them, a trailing tab an empty last name.
// - SortScan (the header sort): a name ends at its tab only when it is not empty. An empty
//   first name, or the last name, is taken as long as the rest without its blanks at the ends
//   (so it may hold tabs, or lose its last bytes to leading blanks), and the byte after it is
//   skipped. The scan stops once the rest holds no tab and nothing but blanks: an empty or
//   blank list gives no name, a trailing tab no empty last name.
#pragma once

#include <string>
#include <vector>

namespace tollmere {

enum class ObjectListReading { EveryField, SortScan };

std::vector<std::string> object_names(const std::string& list, ObjectListReading reading);

}  // namespace tollmere
