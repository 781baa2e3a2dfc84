/*
 * All three overloads discard their arguments, so calls have no effect.
 */
#include "game/framework/Logger.h"

namespace zemba {

void Logger::Log(std::string_view) {}
void Logger::Log(std::string_view, LogLevel) {}
void Logger::Log(std::string_view, LogLevel, const Object*) {}

}  // namespace zemba
