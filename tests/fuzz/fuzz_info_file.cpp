// The directory information file reader over any file content: the input is
// written to a file and expanded as an information-file side of a compare,
// with the key options taken from the first byte. The entry sort must give
// the order of a plain stable sort of the keys written out.

#include "charset/TextIO.h"
#include "dircompare/Expand.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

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
    std::vector<std::string> keys;
    for (const dircompare::DirEntry &e : side.entries)
        keys.push_back(dircompare::keyText(side.key(e)));
    std::vector<size_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&keys](size_t a, size_t b) {
        return dircompare::CompareKey(keys[a], keys[b]) < 0;
    });
    std::vector<const char *> names;
    for (const dircompare::DirEntry &e : side.entries)
        names.push_back(e.name);
    dircompare::sortEntries(side);
    for (size_t i = 0; i < order.size(); ++i)
        if (side.entries[i].name != names[order[i]])
            std::abort();
    return 0;
}
