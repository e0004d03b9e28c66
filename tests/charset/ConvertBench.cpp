// Benchmark driver (not a test): reads FILE through ReadInCharset with the
// given CharsetCode, as the compare does, and writes the Shift_JIS lines
// with CR LF to OUT, as iconv would write them. Run by
// bench/convert_bench.sh.
//   charset_convert_bench FILE CHARSETCODE OUT

#include "charset/CharsetReader.h"
#include "charset/TextIO.h"

#include <cstdio>
#include <string>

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
    dorvan::charset::ConvertedInput input;
    dorvan::charset::ReadResult r = dorvan::charset::ReadInCharset(path, options, services, input);
    if (!r.ok) {
        std::fprintf(stderr, "charset_convert_bench: %s\n", r.error.c_str());
        return 1;
    }
    if (!input.active()) {
        std::fprintf(stderr, "charset_convert_bench: no conversion for %s\n", argv[1]);
        return 1;
    }
    dorvan::charset::OutFile out;
    if (!out.create(argv[3])) {
        std::fprintf(stderr, "charset_convert_bench: %s\n", out.error().c_str());
        return 1;
    }
    for (std::string_view line; input.next(line);)
        out.writeLine(line);
    if (!input.error().empty() || !out.commit()) {
        std::fprintf(stderr, "charset_convert_bench: %s%s\n", input.error().c_str(),
                     out.error().c_str());
        return 1;
    }
    return 0;
}
