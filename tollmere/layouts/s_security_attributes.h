// s_security_attributes, the binding object's record for creating a directory: length,
// security descriptor and inherit flag. The directory entry does not read it.
#pragma once

#include <cstdint>
#include <string>

namespace tollmere {

struct s_security_attributes {
    std::uint32_t nlength = 0;
    std::string lpsecuritydescriptor;
    bool binherithandle = false;
};

}  // namespace tollmere
