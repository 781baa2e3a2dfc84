// The game's logging facade. It accepts messages at three levels and deliberately writes nothing:
// the few lines a person must read go to the engine log (Debug) with their own texts.
#pragma once

#include <string_view>

namespace zemba {

class Object;

class Logger {
public:
    enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

    static void Log(std::string_view msg);
    static void Log(std::string_view msg, LogLevel level);
    static void Log(std::string_view msg, LogLevel level, const Object* context);
};

}  // namespace zemba
