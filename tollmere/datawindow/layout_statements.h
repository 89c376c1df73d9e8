// Describe and Modify over one layout's objects and attributes: the one reading and the one
// writing that the DataStore and the data window control both answer through, so they accept
// and refuse alike and word their errors alike. Describe answers "!" for an unknown object or
// attribute and for everything without a layout; Modify applies its statements in order up to
// the first bad one and answers "" or "第1行第<n>列:<why>"; neither ever throws.
#pragma once

#include <map>
#include <string>

#include "tollmere/datawindow/layout.h"

namespace tollmere {

class ExpressionContext;

// Blank-separated "object.attribute" or "datawindow.attribute" names, one answer per line.
// "DataWindow.Objects" lists the objects joined by tabs, "<obj>.type" and "<obj>.band" answer
// in lower case, "datawindow.table.sort" gives `sort` (the rows' order) as "name A" with ", "
// between keys. Names ignore ASCII case. `layout` nullptr: no layout.
std::string describe_layout(const Layout* layout, const std::string& sort, const std::string& names);

// Blank-separated statements, each "object.attribute=value" (bare, '...' or "..." values, ~
// escapes the next character), "create compute(...)", "create text(...)" or "destroy <name>".
// A value must suit its attribute (a number, a colour, a band, an expression over the
// layout's columns). `context` answers describe() inside an expression being assigned;
// nullptr refuses it.
std::string modify_layout(Layout* layout, const std::string& statements, const ExpressionContext* context);

// An attribute's stored value by its lower-case name, whatever case it was stored in; nullptr
// when it was never set.
const std::string* stored_attribute(const std::map<std::string, std::string>& attributes, const std::string& name);

}  // namespace tollmere
