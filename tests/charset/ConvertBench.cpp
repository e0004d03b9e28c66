// Benchmark driver (not a test): reads FILE through ReadInCharset with the
// given CharsetCode, as the compare does, and leaves the Shift_JIS copy at
// OUT. Run by bench/convert_bench.sh.
//   charset_convert_bench FILE CHARSETCODE OUT

#include "charset/CharsetReader.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: charset_convert_bench FILE CHARSETCODE OUT\n");
        return 2;
    }
    dorvan::settings::CompareOptions options;
    options.CharsetCode = argv[2];
    dorvan::core::QuietServices services;
    std::string path = argv[1];
    std::vector<std::string> copies;
    dorvan::charset::ReadResult r = dorvan::charset::ReadInCharset(path, options, services, copies);
    if (!r.ok) {
        std::fprintf(stderr, "charset_convert_bench: %s\n", r.error.c_str());
        return 1;
    }
    if (copies.empty()) {
        std::fprintf(stderr, "charset_convert_bench: no conversion for %s\n", argv[1]);
        return 1;
    }
    // Keep the copy where the script can compare it with iconv's output.
    if (std::rename(path.c_str(), argv[3]) != 0) {
        std::perror("rename");
        return 1;
    }
    copies.erase(copies.begin());
    dorvan::charset::deleteTempCopies(copies);
    return 0;
}
