// The character-code judgement over any bytes: one of the seven codes (the
// design's six and UTF-16 big-endian, told by its byte-order mark), and the
// bytes from judgedStart() on decide it as the whole input does.

#include "charset/JudgeCode.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace dorvan::charset;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    std::string_view code = JudgeCode(bytes);
    if (code != kCodeSJIS && code != kCodeJIS && code != kCodeEUC && code != kCodeUNICODE &&
        code != kCodeUTF8 && code != kCodeUTF7 && code != kCodeUTF16BE)
        std::abort();
    size_t start = judgedStart(bytes);
    if (start > bytes.size())
        std::abort();
    if (JudgeCode(bytes.substr(start, kJudgeBytes)) != code)
        std::abort();
    for (double score : {ScoreJIS(bytes), ScoreUnicode(bytes), ScoreUTF8(bytes), ScoreUTF7(bytes),
                         ScoreSJIS(bytes), ScoreEUC(bytes)})
        if (!(score >= 0 && (score <= 100 || score == kCertain)))
            std::abort();
    return 0;
}
