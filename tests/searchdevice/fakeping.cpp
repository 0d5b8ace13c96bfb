// A stand-in for ping in tests: appends its arguments (one line per run) to
// $KIV_FAKE_PING_LOG and answers like ping only when its last argument is in
// the comma-separated $KIV_FAKE_PING_ALLOW. $KIV_FAKE_PING_SLEEP_MS (up to
// 60 s) makes it take that long first, like a slow network.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char **argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i)
        line += (i > 1 ? " " : "") + std::string(argv[i]);
    if (const char *log = std::getenv("KIV_FAKE_PING_LOG")) {
        if (FILE *f = std::fopen(log, "a")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
    }
    if (const char *sleepMs = std::getenv("KIV_FAKE_PING_SLEEP_MS")) {
        const long ms = std::strtol(sleepMs, nullptr, 10);
        if (ms > 0 && ms <= 60000)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    const std::string target = argc > 1 ? argv[argc - 1] : "";
    const std::string allow = std::string(",") + (std::getenv("KIV_FAKE_PING_ALLOW") ? std::getenv("KIV_FAKE_PING_ALLOW") : "") + ",";
    if (!target.empty() && allow.find("," + target + ",") != std::string::npos) {
        std::printf("PING %s (%s) 56(84) bytes of data.\n", target.c_str(), target.c_str());
        std::printf("64 bytes from %s: icmp_seq=1 ttl=64 time=0.041 ms\n", target.c_str());
        std::printf("64 bytes from %s: icmp_seq=2 ttl=64 time=0.037 ms\n", target.c_str());
        return 0;
    }
    std::printf("PING %s 56(84) bytes of data.\n\n--- %s ping statistics ---\n2 packets transmitted, 0 received, 100%% packet loss\n",
                target.c_str(), target.c_str());
    return 1;
}
