// The page as a real browser draws it: Debian's chromium, headless and
// offline, opens pages that wexal-report made from reports the tool wrote,
// with a probe script added that measures what was drawn (marks inside
// their chart, the threshold line between the passes and the fails, links
// that lead somewhere, report text shown as text) and writes its findings
// into the page, which --dump-dom hands back. Skipped when chromium is
// not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(WEXAL_TEST_FIXTURES_DIR) / "viewer";
// Debian's chromium, or the browser WEXAL_CHROMIUM names.
std::string Chromium() {
    const char* named = std::getenv("WEXAL_CHROMIUM");
    return named != nullptr && *named != '\0' ? named : "/usr/bin/chromium";
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Runs a program with its output in files; false when it does not end in
// time (it is then killed) or fails to start.
bool RunProgram(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err, int* status,
                const fs::path& folder = {}, std::chrono::seconds limit = std::chrono::seconds(90)) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        setpgid(0, 0);
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nullFd = open("/dev/null", O_RDONLY);
        dup2(nullFd, 0);
        dup2(outFd, 1);
        dup2(errFd, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const pid_t done = waitpid(child, status, WNOHANG);
        if (done == child) return true;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-child, SIGKILL);
            waitpid(child, status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// What the probe reports: "key value" lines, and one "chart N key=value ..."
// line per chart.
struct Findings {
    std::map<std::string, std::string> values;
    std::vector<std::map<std::string, std::string>> charts;
    std::vector<std::string> identity;  // "label|value", percent-decoded
    std::string consoleLines;           // chromium's CONSOLE lines: any is a fault of the page
};

std::string PercentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Added before </head>: runs at load and writes <pre id="wexal-probe">.
const char* kProbe = R"JS(
const faults = [];
window.addEventListener('error', e => faults.push('error'));
document.addEventListener('securitypolicyviolation', e => faults.push('csp'));
window.addEventListener('load', () => {
  const lines = [];
  const inside = (b, box) => b.width > 0 && b.height > 0 && b.left >= box.left - 1 && b.right <= box.right + 1 &&
                             b.top >= box.top - 1 && b.bottom <= box.bottom + 1;
  const centre = b => (b.top + b.bottom) / 2;
  document.querySelectorAll('svg.plot').forEach((svg, n) => {
    const box = svg.getBoundingClientRect();
    const marks = [...svg.querySelectorAll('.mark')];
    const count = kind => svg.querySelectorAll('.mark.' + kind).length;
    const line = svg.querySelector('line.threshold');
    let f = 'chart ' + n + ' kind=' + svg.dataset.kind + ' sample=' + count('sample') + ' level=' + count('level') +
            ' pass=' + count('pass') + ' fail=' + count('fail') + ' unread=' + count('unread') +
            ' drawn=' + marks.filter(m => inside(m.getBoundingClientRect(), box)).length +
            ' marks=' + marks.length + ' traces=' + svg.querySelectorAll('path.trace').length;
    if (line) {
      const y = line.getBoundingClientRect().top;
      const passes = [...svg.querySelectorAll('.mark.pass')].map(m => centre(m.getBoundingClientRect()));
      const fails = [...svg.querySelectorAll('.mark.fail')].map(m => centre(m.getBoundingClientRect()));
      f += ' threshold=1 thresholdWide=' + (line.getBoundingClientRect().width > box.width / 2 ? 1 : 0) +
           ' passesBelow=' + (passes.every(c => c >= y - 0.5) ? 1 : 0) +
           ' failsAbove=' + (fails.every(c => c < y) ? 1 : 0) +
           ' lineColour=' + getComputedStyle(line).stroke.replace(/ /g, '');
    } else {
      f += ' threshold=0';
    }
    const pass = svg.querySelector('.mark.pass'), fail = svg.querySelector('.mark.fail');
    if (pass) f += ' passFill=' + getComputedStyle(pass).fill.replace(/ /g, '');
    if (fail) f += ' failStroke=' + getComputedStyle(fail).stroke.replace(/ /g, '');
    lines.push(f);
  });
  document.querySelectorAll('table.identity tr').forEach(tr => {
    lines.push('identity ' + encodeURIComponent(tr.cells[0].textContent + '|' + tr.cells[1].textContent));
  });
  const links = [...document.querySelectorAll('a[href^="#"]')];
  lines.push('links ' + links.length);
  lines.push('brokenLinks ' + links.filter(a => !document.getElementById(a.getAttribute('href').slice(1))).length);
  lines.push('summaryRows ' + document.querySelectorAll('table.summary tr').length);
  lines.push('problems ' + document.querySelectorAll('.problem').length);
  lines.push('scripts ' + document.scripts.length);
  lines.push('title ' + encodeURIComponent(document.title));
  lines.push('resources ' + performance.getEntriesByType('resource').length);
  lines.push('faults ' + faults.length);
  const pre = document.createElement('pre');
  pre.id = 'wexal-probe';
  pre.textContent = '\n' + lines.join('\n') + '\n';
  document.body.appendChild(pre);
});
)JS";

class Browser : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(Chromium().c_str(), X_OK) != 0) GTEST_SKIP() << "chromium not installed (" << Chromium() << ")";
    }

    std::vector<std::string> ChromiumArguments() {
        // A fresh profile for every run; nothing may reach the network.
        std::vector<std::string> argv = {
            Chromium(),
            "--headless",
            "--disable-gpu",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--user-data-dir=" + (folder_ / ("profile" + std::to_string(runs_++))).string(),
            "--host-resolver-rules=MAP * ~NOTFOUND",
            "--enable-logging=stderr",
            "--v=0"};
        if (geteuid() == 0) argv.push_back("--no-sandbox");
        return argv;
    }

    // wexal-report's page of the named reports, run in the test's folder
    // as a support engineer would run it in a folder of reports: a fixture
    // is copied there, a name that is neither stays as it is.
    fs::path MakePage(const std::vector<std::string>& options, const std::vector<std::string>& reports) {
        std::vector<std::string> argv = {WEXAL_REPORT_BINARY, "-o", "page.html"};
        argv.insert(argv.end(), options.begin(), options.end());
        for (const std::string& report : reports) {
            if (fs::exists(kFixtures / report))
                fs::copy_file(kFixtures / report, folder_ / report, fs::copy_options::overwrite_existing);
            argv.push_back(report);
        }
        int status = 0;
        EXPECT_TRUE(RunProgram(argv, folder_ / "report.out", folder_ / "report.err", &status, folder_));
        return folder_ / "page.html";
    }

    Findings Open(const fs::path& page) {
        std::string html = ReadFile(page);
        // The page allows no script; the probe alone gets a nonce.
        const std::string policy = "style-src 'unsafe-inline'";
        const size_t at = html.find(policy);
        EXPECT_NE(at, std::string::npos);
        html.insert(at + policy.size(), "; script-src 'nonce-wexalprobe'");
        html.insert(html.find("</head>"), "<script nonce=\"wexalprobe\">" + std::string(kProbe) + "</script>");
        const fs::path probed = folder_ / "probed.html";
        WriteFile(probed, html);

        std::vector<std::string> argv = ChromiumArguments();
        argv.push_back("--dump-dom");
        argv.push_back("file://" + probed.string());
        int status = 0;
        Findings findings;
        if (!RunProgram(argv, folder_ / "dom.html", folder_ / "chromium.err", &status)) {
            ADD_FAILURE() << "chromium did not finish";
            return findings;
        }
        const std::string dom = ReadFile(folder_ / "dom.html");
        const size_t start = dom.find("<pre id=\"wexal-probe\">");
        if (start == std::string::npos) {
            ADD_FAILURE() << "the probe wrote nothing; chromium said:\n" << ReadFile(folder_ / "chromium.err");
            return findings;
        }
        std::istringstream lines(dom.substr(start, dom.find("</pre>", start) - start));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string key;
            words >> key;
            if (key == "chart") {
                std::map<std::string, std::string> chart;
                std::string index, pair;
                words >> index;
                while (words >> pair) chart[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
                findings.charts.push_back(chart);
            } else if (key == "identity") {
                std::string value;
                words >> value;
                findings.identity.push_back(PercentDecoded(value));
            } else if (!key.empty() && key[0] != '<') {
                std::string value;
                words >> value;
                findings.values[key] = value;
            }
        }
        std::istringstream log(ReadFile(folder_ / "chromium.err"));
        while (std::getline(log, line)) {
            if (line.find(":CONSOLE") != std::string::npos) findings.consoleLines += line + "\n";
        }
        return findings;
    }

    // Nothing went wrong in the page, and it reached for nothing outside itself.
    static void ExpectQuietAndOffline(const Findings& f) {
        EXPECT_EQ(f.consoleLines, "");
        EXPECT_EQ(f.values.at("faults"), "0");
        EXPECT_EQ(f.values.at("resources"), "0");
        EXPECT_EQ(f.values.at("scripts"), "1");  // the probe's
        EXPECT_EQ(f.values.at("brokenLinks"), "0");
    }

    wexal::fakes::ScratchFolder scratch_{"browser"};
    fs::path folder_ = scratch_.path();
    int runs_ = 0;
};

TEST_F(Browser, DrawsEverySampleOfEachTechnology) {
    const Findings f = Open(MakePage({}, {"signal.xml"}));
    ExpectQuietAndOffline(f);
    // 12 samples, the seventh not answered: 11 LTE readings; GSM in 4 samples.
    ASSERT_EQ(f.charts.size(), 5u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(f.charts[i].at("kind"), "signal");
        EXPECT_EQ(f.charts[i].at("sample"), "11") << i;
        EXPECT_EQ(f.charts[i].at("drawn"), "11") << i;
        EXPECT_EQ(f.charts[i].at("threshold"), "0");
        EXPECT_EQ(f.charts[i].at("traces"), "1");
    }
    EXPECT_EQ(f.charts[4].at("sample"), "4");
    EXPECT_EQ(f.charts[4].at("drawn"), "4");
    EXPECT_EQ(f.values.at("summaryRows"), "0");
}

TEST_F(Browser, DrawsTheSweepAgainstTheThresholdLine) {
    const Findings f = Open(MakePage({"--threshold", "-55"}, {"sweep-levels.xml"}));
    ExpectQuietAndOffline(f);
    ASSERT_EQ(f.charts.size(), 1u);
    const auto& chart = f.charts[0];
    EXPECT_EQ(chart.at("kind"), "sweep");
    // 16 measurements on 2 antennas x 4 channels x 2 bandwidths, one without a reading.
    EXPECT_EQ(chart.at("pass"), "8");
    EXPECT_EQ(chart.at("fail"), "7");
    EXPECT_EQ(chart.at("unread"), "1");
    EXPECT_EQ(chart.at("drawn"), "16");
    EXPECT_EQ(chart.at("threshold"), "1");
    EXPECT_EQ(chart.at("thresholdWide"), "1");
    EXPECT_EQ(chart.at("passesBelow"), "1");
    EXPECT_EQ(chart.at("failsAbove"), "1");
    EXPECT_NE(chart.at("passFill"), chart.at("failStroke"));
}

TEST_F(Browser, DrawsAJsonSweepAgainstTheReportsOwnThreshold) {
    // The same sweep as sweep-levels.xml, written with -th -55 and -json: levels and verdicts both.
    const Findings f = Open(MakePage({}, {"sweep.json"}));
    ExpectQuietAndOffline(f);
    ASSERT_EQ(f.charts.size(), 1u);
    const auto& chart = f.charts[0];
    EXPECT_EQ(chart.at("pass"), "8");
    EXPECT_EQ(chart.at("fail"), "7");
    EXPECT_EQ(chart.at("unread"), "1");
    EXPECT_EQ(chart.at("drawn"), "16");
    EXPECT_EQ(chart.at("threshold"), "1");
    EXPECT_EQ(chart.at("passesBelow"), "1");
    EXPECT_EQ(chart.at("failsAbove"), "1");
}

TEST_F(Browser, DrawsTheVerdictsOfASweepWithoutLevels) {
    const Findings f = Open(MakePage({}, {"sweep-verdicts.xml"}));
    ExpectQuietAndOffline(f);
    ASSERT_EQ(f.charts.size(), 1u);
    EXPECT_EQ(f.charts[0].at("pass"), "8");
    EXPECT_EQ(f.charts[0].at("fail"), "7");
    EXPECT_EQ(f.charts[0].at("unread"), "1");
    EXPECT_EQ(f.charts[0].at("drawn"), "16");
    EXPECT_EQ(f.charts[0].at("threshold"), "0");
}

TEST_F(Browser, APageOfSeveralReportsLeadsToEachAndShowsModemTextAsText) {
    const std::string signal = ReadFile(kFixtures / "signal.xml");
    WriteFile(folder_ / "cut.xml", signal.substr(0, signal.find("<SignalStrength>")));
    const fs::path page = MakePage({"--threshold", "-55"}, {"signal.xml", "sweep-levels.xml", "sweep-verdicts.xml",
                                                            "hostile.xml", "cut.xml", "missing.xml"});
    const Findings f = Open(page);
    ExpectQuietAndOffline(f);
    EXPECT_EQ(f.values.at("summaryRows"), "7");  // a heading and six reports
    EXPECT_EQ(f.values.at("problems"), "2");
    // Twice every report's number and name, in the summary and in the report.
    EXPECT_EQ(f.values.at("links"), "12");
    EXPECT_EQ(f.values.at("title"), "WEXAL%20reports");  // the modem's script did not run
    bool model = false, imei = false, manufacturer = false;
    for (const std::string& row : f.identity) {
        model = model || row == "Modem model|<script>document.title='owned'</script>";
        imei = imei || row == "IMEI|<img src=x onerror=alert(1)>";
        manufacturer = manufacturer || row == "Modem manufacturer|Caf\xC3\xA9 & \"Sons\" <b>bold</b>\xEF\xBF\xBD";
    }
    EXPECT_TRUE(model);
    EXPECT_TRUE(imei);
    EXPECT_TRUE(manufacturer);
    // The cut report still shows its first samples: 5 LTE charts come from
    // signal.xml and cut.xml each, the sweeps add one each.
    EXPECT_EQ(f.charts.size(), 12u);

    // The picture in the README: this page as chromium shows it.
    std::vector<std::string> argv = ChromiumArguments();
    // WEXAL_VIEWER_SCREENSHOT names where to put it (doc/, to renew the README's).
    const char* wanted = std::getenv("WEXAL_VIEWER_SCREENSHOT");
    const fs::path picture =
        wanted != nullptr && *wanted != '\0' ? fs::path(wanted) : fs::path(WEXAL_VIEWER_SCREENSHOT);
    argv.insert(argv.end(), {"--window-size=1100,1600", "--hide-scrollbars", "--screenshot=" + picture.string(),
                             "file://" + page.string()});
    int status = 0;
    ASSERT_TRUE(RunProgram(argv, folder_ / "shot.out", folder_ / "shot.err", &status));
    const std::string png = ReadFile(picture);
    ASSERT_GT(png.size(), 10000u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
}

}  // namespace
