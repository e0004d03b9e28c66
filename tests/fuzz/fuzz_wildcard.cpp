// The wildcard matcher over any name and pattern (split at the first NUL;
// the first byte chooses whether case is ignored). "*" matches every name,
// and a name matches itself when it holds no wildcard character.

#include "dircompare/Wildcard.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using dorvan::dircompare::WildcardMatch;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool ignoreCase = data[0] & 1;
    std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
    size_t nul = rest.find('\0');
    std::string_view name = rest.substr(0, nul);
    std::string_view pattern = nul == std::string_view::npos ? rest : rest.substr(nul + 1);
    WildcardMatch(name, pattern, ignoreCase);
    if (!WildcardMatch(name, "*", ignoreCase))
        std::abort();
    if (name.find_first_of("*?#[") == std::string_view::npos &&
        !WildcardMatch(name, name, ignoreCase))
        std::abort();
    return 0;
}
