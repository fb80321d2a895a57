#include "platform/DataPath.h"

std::string DataPath(const char* name) {
    return std::string("data/") + name;
}
