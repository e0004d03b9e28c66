#pragma once
// A small side by side report (PrintCompLen 10: sides of 10 bytes, the
// marker column at 10) and a vertical one, in code page 932 with CR LF, the
// shapes the compare writes: header ruler, blocks with their start and end
// lines, an omission line, the summary's ruler.

#include <string>

namespace dorvan::test {

inline std::string sideBySideReport()
{
    using namespace std::string_literals;
    return "HEADER\r\n"s
           "----+----1      ----+----1\r\n"
           "          \x81\x9E \x92\x86\x97\xAA \x81\x9E          \r\n" // omission line
           "same      "
           "      "
           "same      \r\n"
           "----+----1(S001)----+----1\r\n"
           "abc       "
           " \x95\xCF\x8D\x58 "
           "abd       \r\n" // 変更
           "          "
           "  --  "
           "more      \r\n" // its continuation
           "          "
           " \x92\xC7\x89\xC1 "
           "new       \r\n" // 追加
           "----+----1(E001)----+----1\r\n"
           "same      "
           "      "
           "same      \r\n"
           "----+----1(S002)----+----1\r\n"
           "old       "
           " \x8D\xED\x8F\x9C "
           "          \r\n" // 削除
           "----+----1(E002)----+----1\r\n"
           "----+----1      ----+----1\r\n"
           "SUMMARY\r\n";
}

inline std::string verticalReport()
{
    using namespace std::string_literals;
    return "HEADER\r\n"s
           "      ----+----1----+----2\r\n"
           "(S001)----+----1----+----2\r\n"
           " \x95\xCF\x8D\x58 abc\r\n"
           "  --  abd\r\n"
           " \x92\xC7\x89\xC1 new\r\n"
           "(E001)----+----1----+----2\r\n"
           "       same\r\n";
}

} // namespace dorvan::test
