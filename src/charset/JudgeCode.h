#pragma once
// Character-code detection from a file's first bytes (module modJudgeCode).
//
// Six scorers, one per candidate code, each make one pass over at most the
// first 10,000 bytes (indices 0 to L, L = min(U, 9999), U = size - 1) and
// return either the certainty value 9999 or s * 100 / (2 * N), N = L + 1:
// a byte that earns 1 point everywhere gives 50, a perfect two-byte or
// multi-byte encoding gives 100. A scorer may look a few bytes past L to
// complete a sequence that starts within the range.
//
// Judged bytes that start with the UTF-16 big-endian byte-order mark FE FF
// are "UTF16BE" at once (no other candidate code holds FE FF). Otherwise
// JudgeCode runs them in the order JIS, UNICODE, UTF8, UTF7, SJIS, EUC and
// stops at the first certainty (an ISO-2022-JP escape, a UTF-16 byte-order
// mark at an even offset, a UTF-8 byte-order mark). Otherwise the highest
// score wins, ties going in the order SJIS, UNICODE, JIS, UTF7, UTF8, EUC.
// The UTF-16 score counts only when the scanned bytes hold a NUL: every
// UTF-16 text with an ASCII character or a line end has one, and without
// this rule plain ASCII whose odd bytes avoid 34-4D scores 100 as UTF-16.
// A text holding a byte sequence that cannot occur in EUC-JP (see
// impossibleInEUC) is never judged EUC-JP: its EUC score counts as 0.
// When the first 10,000 bytes are plain ASCII (no byte of 80 or more, no
// ESC, no NUL), they tell nothing: the judgement is made on the bytes from
// the first such byte further on, if there is one (a source file whose
// licence header fills its head is judged by its comments).
// Pure computation: no I/O.

#include <cstddef>
#include <string_view>

namespace dorvan::charset {

// The result codes.
inline constexpr std::string_view kCodeSJIS = "SJIS";
inline constexpr std::string_view kCodeJIS = "JIS";
inline constexpr std::string_view kCodeEUC = "EUC";
inline constexpr std::string_view kCodeUNICODE = "UNICODE"; // UTF-16 little-endian
inline constexpr std::string_view kCodeUTF8 = "UTF8";
inline constexpr std::string_view kCodeUTF7 = "UTF7";
// UTF-16 big-endian, judged only from its byte-order mark FE FF at the
// start of the judged bytes.
inline constexpr std::string_view kCodeUTF16BE = "UTF16BE";

// The score that declares certainty.
inline constexpr double kCertain = 9999;

// The scan range, and the bytes any scorer can look at: the range plus the
// longest sequence that may start at its last byte. JudgeCode of the
// kJudgeBytes bytes from judgedStart() on equals JudgeCode of the whole file.
inline constexpr size_t kJudgeRange = 10000;
inline constexpr size_t kJudgeBytes = kJudgeRange + 8;

// True for a byte that tells a code apart from plain ASCII: 80-FF, ESC, NUL.
constexpr bool isTellingByte(unsigned char c)
{
    return c >= 0x80 || c == 0x1B || c == 0x00;
}

// The offset of the first telling byte at or after from; npos when none.
size_t findTellingByte(std::string_view bytes, size_t from = 0);

// Where the judged bytes begin: 0, or the first telling byte when the first
// kJudgeRange bytes hold none (0 again when the whole input holds none).
size_t judgedStart(std::string_view bytes);

// One of the seven result codes; "SJIS" for no bytes at all (an empty file
// reads as a Shift_JIS text without lines).
std::string_view JudgeCode(std::string_view bytes);
// The same judgement, made by running every scorer even on plain ASCII
// (JudgeCode answers such bytes without most of them).
std::string_view JudgeCodeByScores(std::string_view bytes);

// True when the scanned bytes hold a sequence no EUC-JP text has: a byte
// 80-A0 or FF other than a single shift, a single shift or a lead A1-FE
// without its trail bytes (a lone byte at a line's or the file's end), as a
// Shift_JIS lead 81-9F or a half-width katakana at a line's end are.
bool impossibleInEUC(std::string_view bytes);

// Each returns 0 for no bytes.
double ScoreJIS(std::string_view bytes);
double ScoreUnicode(std::string_view bytes);
double ScoreUTF8(std::string_view bytes);
double ScoreUTF7(std::string_view bytes);
double ScoreSJIS(std::string_view bytes);
double ScoreEUC(std::string_view bytes);

} // namespace dorvan::charset
