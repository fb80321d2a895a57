#include "platform/DataPath.h"

#include <cstdlib>

std::string DataPath(const char* name) {
    // An installed tool is run from anywhere and told where the data is.
    const char* folder = std::getenv("OSTREL_DATA");
    if (folder && *folder)
        return std::string(folder) + "/" + name;
    return std::string("data/") + name;
}
