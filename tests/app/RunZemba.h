// Runs a game binary as a script runs it, with no display (a drawing run goes offscreen, as on a
// build machine), and collects its exit code and what it said on stderr.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace zemba::test {

struct Outcome {
    int exitCode = -1;
    std::vector<std::string> ownLines;  // the lines the binary itself says ("zemba: ..."), not the log
    std::string stderrText;
};

inline std::string Quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// `environment` goes before the command ("SDL_VIDEODRIVER=offscreen").
inline Outcome RunZemba(const std::vector<std::string>& args, const std::string& environment = "",
                        const std::string& binary = ZEMBA_BINARY) {
    std::string command = "DISPLAY= WAYLAND_DISPLAY= " + environment + " " + Quoted(binary);
    for (const std::string& a : args) command += " " + Quoted(a);
    command += " 2>&1 >/dev/null";
    Outcome out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.stderrText.append(buffer, n);
    const int status = ::pclose(pipe);
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(out.stderrText);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("zemba:", 0) == 0) out.ownLines.push_back(line);
    return out;
}

}  // namespace zemba::test
