// The line converter over any bytes in any of the charsets a user can name:
// the first byte picks the charset, the rest is the file's start and its
// lines. One converter serves every input, as it serves every line of a
// file, so reuse after any earlier input is exercised too.

#include "charset/LineConverter.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace dorvan::charset;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static constexpr std::string_view kNames[] = {
        "Shift_JIS", "EUC-JP", "ISO-2022-JP", "UTF-8",  "UNICODE",
        "UTF-7",     "UTF-16", "UTF-16BE",    "UTF-32", "_autodetect",
    };
    if (size == 0)
        return 0;
    static LineConverter converter;
    std::string_view charset = kNames[data[0] % std::size(kNames)];
    std::string_view bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    if (converter.name() != charset && !converter.open(charset, bytes))
        return 0;
    std::string out;
    // Each LF ends a line, as the reader splits them.
    size_t pos = converter.markLength(bytes);
    while (pos <= bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos)
            end = bytes.size();
        out.clear();
        converter.convert(bytes.substr(pos, end - pos), out);
        pos = end + 1;
    }
    return 0;
}
