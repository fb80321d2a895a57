// zrk_time: how much processor time decoding takes, the files already in memory. Each file is
// decoded REPEATS times; the shortest time counts, so that other work on the machine weighs as
// little as it can. Prints one line per file and the sum: "NAME MILLISECONDS".
#include "CpuClock.h"
#include "codec/Zrk.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zrk_time REPEATS FILE.zrk...\n");
        return 2;
    }
    const int repeats = std::atoi(argv[1]);
    double total = 0;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        double best = 1e300;
        for (int r = 0; r < repeats; ++r) {
            ImageHeader header;
            std::vector<uint8_t> pixels;
            const double start = CpuClockMilliseconds();
            const ZrkResult result =
                DecodeImageBytes(bytes.data(), bytes.size(), header, pixels, true);
            const double ms = CpuClockMilliseconds() - start;
            if (!result.Ok()) {
                std::fprintf(stderr, "zrk_time: %s: %s\n", argv[i], result.message.c_str());
                return 1;
            }
            best = ms < best ? ms : best;
        }
        total += best;
        std::printf("%s %.2f\n", argv[i], best);
    }
    std::printf("total %.1f\n", total);
    return 0;
}
