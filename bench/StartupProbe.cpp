// Starts programs on the X display in $DISPLAY, round after round in turn, and times each from
// exec until its first top-level window is mapped, seen as a MapNotify on the root window.
// Usage: StartupProbe RUNS WARMUP -- NAME COMMAND... [-- NAME COMMAND...]...
// The first program is the baseline of the ratio columns.
#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    bool Mapped = false;
    double MapMs = 0, CpuMs = 0, RssMiB = 0;
};

struct Program {
    std::string Name;
    std::vector<std::string> Command;
    std::vector<Sample> Samples;  // one a counted round
};

using Figure = double Sample::*;

// CPU time of all live threads of pid in ms, from the scheduler's nanosecond accounting.
double CpuMs(pid_t pid)
{
    std::string dirName = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(dirName.c_str());
    if (!dir)
        return 0;
    double ns = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(dirName + "/" + entry->d_name + "/schedstat");
        double runNs = 0;
        if (stat >> runNs)
            ns += runNs;
    }
    closedir(dir);
    return ns / 1e6;
}

double RssMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024;
    }
    return 0;
}

pid_t Start(const std::vector<std::string>& command)
{
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        setpriority(PRIO_PROCESS, 0, 0);
        std::vector<char*> argv;
        for (const auto& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        dup2(devNull, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid)
{
    kill(-pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Waits for the first top-level, non-override-redirect window to be mapped; false on time-out.
bool WaitForMap(Display* display, Clock::time_point deadline)
{
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect)
                return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        poll(&fd, 1, static_cast<int>(left.count()));
    }
}

// Step 1: start and wait for the map. Step 2: read the CPU time at once. Step 3: let the
// program finish its first paint (no CPU used for 100 ms, 3 s at most), then read its RSS.
Sample Measure(Display* display, const Program& program)
{
    Sample sample;
    XSync(display, True);
    auto start = Clock::now();
    pid_t pid = Start(program.Command);
    sample.Mapped = WaitForMap(display, start + std::chrono::seconds(20));
    auto mappedAt = Clock::now();
    sample.CpuMs = CpuMs(pid);
    sample.MapMs = std::chrono::duration<double, std::milli>(mappedAt - start).count();
    if (sample.Mapped) {
        double last = sample.CpuMs;
        auto quietSince = Clock::now();
        while (Clock::now() - mappedAt < std::chrono::seconds(3) &&
               Clock::now() - quietSince < std::chrono::milliseconds(100)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            double now = CpuMs(pid);
            if (now - last > 0.5)
                quietSince = Clock::now();
            last = now;
        }
        sample.RssMiB = RssMiB(pid);
    }
    Stop(pid);
    XSync(display, True);
    return sample;
}

struct Range {
    double Median, Min, Max;
};

Range Summary(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

std::string Cell(const Program& program, Figure figure, const char* format)
{
    std::vector<double> values;
    for (const Sample& sample : program.Samples) {
        if (sample.Mapped)
            values.push_back(sample.*figure);
    }
    if (values.empty())
        return "-";
    Range range = Summary(values);
    char text[64];
    std::snprintf(text, sizeof text, format, range.Median, range.Min, range.Max);
    return text;
}

// Median of the run-by-run ratios to the baseline, so that drift of the machine cancels.
std::string Ratio(const Program& program, const Program& baseline, Figure figure)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < program.Samples.size(); ++i) {
        const Sample& a = program.Samples[i];
        const Sample& b = baseline.Samples[i];
        if (a.Mapped && b.Mapped && b.*figure > 0)
            ratios.push_back(a.*figure / b.*figure);
    }
    if (ratios.empty())
        return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", Summary(ratios).Median);
    return text;
}

std::vector<Program> ParsePrograms(int argc, char** argv)
{
    std::vector<Program> programs;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            programs.emplace_back();
            if (++i < argc)
                programs.back().Name = argv[i];
        } else if (!programs.empty()) {
            programs.back().Command.push_back(argv[i]);
        }
    }
    return programs;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s RUNS WARMUP -- NAME COMMAND... [-- NAME COMMAND...]...\n", argv[0]);
        return 2;
    }
    int runs = std::atoi(argv[1]);
    int warmup = std::atoi(argv[2]);
    std::vector<Program> programs = ParsePrograms(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    // Woken first on a busy machine, so the map is read when it happens; allowed to root only.
    setpriority(PRIO_PROCESS, 0, -10);
    std::signal(SIGPIPE, SIG_IGN);

    // Rounds A B C A B C …; a round in which a program shows no window leaves it out.
    for (int round = 0; round < warmup + runs; ++round) {
        for (Program& program : programs) {
            Sample sample = Measure(display, program);
            if (!sample.Mapped)
                std::fprintf(stderr, "%s: no window within 20 s\n", program.Name.c_str());
            if (round >= warmup)
                program.Samples.push_back(sample);
        }
    }

    const Program& base = programs.front();
    std::printf("%-14s %-22s %-22s %-22s %6s %6s %6s\n", "program", "map ms med [min-max]", "cpu ms med [min-max]",
                "RSS MiB med [min-max]", "map/x", "cpu/x", "rss/x");
    for (const Program& program : programs) {
        std::printf("%-14s %-22s %-22s %-22s %6s %6s %6s\n", program.Name.c_str(),
                    Cell(program, &Sample::MapMs, "%.1f [%.1f-%.1f]").c_str(),
                    Cell(program, &Sample::CpuMs, "%.1f [%.1f-%.1f]").c_str(),
                    Cell(program, &Sample::RssMiB, "%.1f [%.1f-%.1f]").c_str(),
                    Ratio(program, base, &Sample::MapMs).c_str(), Ratio(program, base, &Sample::CpuMs).c_str(),
                    Ratio(program, base, &Sample::RssMiB).c_str());
    }
    std::printf("x = %s; ratios are medians of round-by-round ratios; %d rounds after %d warm-up\n", base.Name.c_str(),
                runs, warmup);
    XCloseDisplay(display);
    return 0;
}
