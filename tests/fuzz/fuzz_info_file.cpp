// The directory information file reader over any file content: the input is
// written to a file and expanded as an information-file side of a compare,
// with the key options taken from the first byte.

#include "charset/TextIO.h"
#include "dircompare/Expand.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace dorvan;

namespace {

std::string g_path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char tmpl[] = "/tmp/dorvan-fuzz-ddf-XXXXXX";
    int fd = ::mkstemp(tmpl);
    if (fd < 0)
        std::abort();
    ::close(fd);
    g_path = tmpl;
    std::atexit([] { std::remove(g_path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    FILE *f = std::fopen(g_path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    dircompare::FileTypeFilter filter((data[0] & 8) ? "*.c;*.h" : "*.*");
    dircompare::ExpandSettings settings;
    settings.range = static_cast<core::PathRange>(data[0] % 3);
    settings.key.binary = data[0] & 16;
    settings.key.kana = data[0] & 32;
    settings.filter = &filter;
    dircompare::Side side;
    side.path = g_path;
    side.infoFile = true;
    charset::LineReader reader(64);
    if (!reader.open(g_path))
        std::abort();
    std::string error;
    dircompare::expandInfoFile(side, reader, settings, error);
    dircompare::sortEntries(side);
    return 0;
}
