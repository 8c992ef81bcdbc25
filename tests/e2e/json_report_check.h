// Runs json_report_check.py on one run's JSON and XML reports: the JSON must
// pass the schema and say what the XML says, field by field.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace wexal::e2e {

struct JsonCheck {
    std::string output;  // one line per disagreement
    int status = -1;     // 0 agreed, 1 disagreed, 77 or 127 no validator or no python3

    bool Unavailable() const { return status == 77 || status == 127; }
};

// Debian's python3-jsonschema belongs to the system's interpreter; a python3
// of the user's own earlier on PATH may lack it.
inline std::string SystemPython() {
    std::error_code error;
    return std::filesystem::exists("/usr/bin/python3", error) ? "/usr/bin/python3" : "python3";
}

inline JsonCheck CheckJsonReport(const std::filesystem::path& json, const std::filesystem::path& xml) {
    const std::string command = SystemPython() + " '" + std::string(WEXAL_E2E_JSON_CHECK) + "' '" +
                                std::string(WEXAL_REPORT_SCHEMA) + "' '" + json.string() + "' '" + xml.string() +
                                "' 2>&1";
    JsonCheck result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    size_t count = 0;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, count);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace wexal::e2e
