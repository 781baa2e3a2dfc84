// Every advertisement log line starts with one prefix, so a reader can pick them out of the engine log.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace zemba {

class AdsLogger {
public:
    static constexpr std::string_view PREFIX = "AdsIntegration | ";

    static void Log(std::string_view msg) {
        std::string line(PREFIX);
        line += msg;
        Debug::Log(line);
    }
};

}  // namespace zemba
