// A private temporary tree standing in for the user's home, settings, log
// folder and sysfs, so neither the tool nor the benchmark touches (or reads)
// the machine's own files, and every run starts from the same state.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

class HermeticHome {
public:
    HermeticHome();
    ~HermeticHome();
    HermeticHome(const HermeticHome&) = delete;
    HermeticHome& operator=(const HermeticHome&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path LogFolder() const { return root_ / "appdata" / "Velmaro" / "Logs"; }
    std::filesystem::path Sysfs() const { return root_ / "sysfs"; }
    // "NAME=value" entries for a child: only these, nothing inherited.
    std::vector<std::string> ChildEnvironment() const;
    // The same settings for this process, for the rows measured in process.
    void ApplyToThisProcess() const;

private:
    std::vector<std::pair<std::string, std::string>> Variables() const;
    std::filesystem::path root_;
};

}  // namespace bench
