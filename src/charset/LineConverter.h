#pragma once
// Conversion of single lines from a named charset to Shift_JIS (code page
// 932), through glibc's iconv.
//
// Charset names: "Shift_JIS" is code page 932 (iconv "CP932"), "UNICODE" is
// UTF-16 little-endian, "_autodetect" is the code that JudgeCode gives for
// the file's first bytes, "UTF-16" and "UTF-32" take their byte order from
// the file's byte-order mark (big-endian without one, as iconv reads them),
// and every other name is whatever iconv accepts.
//
// Every line gives a line:
//   - a byte that starts no decodable sequence becomes "?" (for UTF-16 and
//     UTF-32, a code unit of 2 or 4 bytes);
//   - a character without a code page 932 form becomes "?".
// Every line is converted on its own, except that ISO-2022-JP keeps its
// shift state from one line to the next of a converter: a text that leaves
// the line in the two-byte set (no ESC ( B before the line end) goes on in
// it. ISO-2022-JP is decoded here, straight to code page 932: ESC ( B and
// ESC ( J select ASCII, ESC ( I and SO (until SI) the half-width katakana
// of JIS X 0201, ESC $ @ and ESC $ B JIS X 0208 with the rows code page 932
// adds (row 13, the NEC special characters: ESC $ B 2D 21 is ①); a set
// code page 932 cannot hold (ESC $ ( D, JIS X 0212) gives "?" a character.
// Other codes are decoded to UTF-8 by iconv first; UTF-8 is written in code
// page 932 through the process's one code page 932 table (Cp932.h), a
// piece of at most 64 KB at a time. The handle and the intermediate buffer
// are reused, so converting a line allocates nothing once the buffers have
// grown, and a long line costs its bytes and its text, not its UTF-8 too.

#include "Cp932.h"

#include <cstddef>
#include <cstdint>
#include <iconv.h>
#include <string>
#include <string_view>
#include <vector>

namespace dorvan::charset {

class LineConverter
{
public:
    LineConverter() = default;
    ~LineConverter();
    LineConverter(const LineConverter &) = delete;
    LineConverter &operator=(const LineConverter &) = delete;

    // Opens the converter for a charset name; fileStart is the beginning of
    // the file (used by the byte-order names, and by "_autodetect" unless
    // judgedCode, the file's JudgeCode result, is given). False and error()
    // when iconv cannot convert from that charset.
    bool open(std::string_view charset, std::string_view fileStart = {},
              std::string_view judgedCode = {});
    void close();
    bool isOpen() const { return m_open; }
    const std::string &error() const { return m_error; }
    // The charset name given to open().
    const std::string &name() const { return m_name; }
    // The iconv name decoded from, after the mapping above.
    const std::string &sourceName() const { return m_source; }
    // Bytes of one code unit of the source: 2 for a 16-bit code, 4 for a
    // 32-bit one, else 1.
    size_t unitSize() const { return m_unit; }
    // True when the source is a big-endian 16-bit code (its line ends are
    // 00 0D and 00 0A).
    bool bigEndian16() const { return m_bigEndian16; }

    // The length of the byte-order mark of the source code at the start of
    // bytes (0 when there is none); the first line of a file is converted
    // without it.
    size_t markLength(std::string_view bytes) const;

    // Appends the code page 932 text of bytes to out.
    void convert(std::string_view bytes, std::string &out);
    // True when every line converts alike whatever the lines before it
    // (false for a code whose shift state carries over a line end).
    bool linesIndependent() const { return !m_jis; }
    // False when the text of bytes without a CR and an LF cannot hold one
    // either (so far: UTF-8, whose characters met so far have no form with
    // such a byte); a code that may encode them (UTF-7) or whose units hold
    // them (UTF-16) answers true.
    bool mayMakeLineEnds() const { return m_decode != none() || m_jis || m_formLineEnds; }
    // The room out may claim beyond the bytes' length while convert()
    // works: with out's capacity at its length plus the bytes' length plus
    // this, a line converts without out growing (for every code whose text
    // is no longer than its bytes).
    static constexpr size_t kConvertSlack = (size_t{1} << 18) + 16;

private:
    static iconv_t none() { return reinterpret_cast<iconv_t>(-1); }

    // Both decode into m_utf8 and hand each full piece on to out.
    void decode(std::string_view bytes, std::string &out);
    void decodeJis(std::string_view bytes, std::string &out);
    size_t jisEscape(std::string_view rest);
    void handOn(std::string &out);
    void makeRoom(size_t &used, std::string &out);

    // A piece of decoded UTF-8 is handed on at this size and grows to at
    // most twice it (within kConvertSlack).
    static constexpr size_t kDecodePiece = size_t{1} << 16;

    void encodeUtf8(std::string_view utf8, std::string &out);
    struct Step
    {
        size_t in;  // bytes taken
        size_t out; // bytes written
    };
    template <bool Tail>
    Step step(const unsigned char *q, size_t left, char *dst, const std::uint16_t *forms);
    Step rareStep(const unsigned char *q, size_t left, char *dst);

    iconv_t m_decode = none(); // source -> UTF-8; none() when the source is UTF-8
    bool m_open = false;
    size_t m_unit = 1; // bytes skipped for one undecodable unit
    bool m_bigEndian16 = false;
    // ISO-2022-JP, decoded by decodeJis; its state lasts from line to line.
    enum class JisSet : unsigned char { Ascii, Kana, Kanji, Foreign };
    bool m_jis = false;
    JisSet m_jisSet = JisSet::Ascii;
    bool m_shiftOut = false; // SO seen, no SI yet: half-width katakana
    std::string m_name;
    std::string m_source;
    std::string m_utf8; // the decoded line
    // The code page 932 forms of the BMP's characters, a page filled as it
    // is first met (a Japanese text meets a few dozen): the first byte and
    // the second (0 for a form of one byte) above it, kFormUnknown in a page
    // not yet filled. Kept here, two bytes a character, so the hot loop
    // reads one small entry a character from a table that stays in cache.
    static constexpr std::uint16_t kFormUnknown = 0xFFFF; // no form is FF FF
    std::vector<std::uint16_t> m_forms;
    bool m_formLineEnds = false; // a form above ASCII holds a CR or an LF
    std::uint16_t fillForms(char32_t cp);
    std::string m_error;
};

// The text the bytes stand for in the charset, in code page 932. The
// converter is (re)opened when it is not open for that name; an empty text
// when the name cannot be converted from.
std::string ConvertLine(LineConverter &converter, std::string_view charset, std::string_view bytes);

// The charset name that stands for a JudgeCode result: "SJIS" -> "Shift_JIS",
// "JIS" -> "ISO-2022-JP", "EUC" -> "EUC-JP", "UNICODE" -> "UNICODE",
// "UTF7" -> "UTF-7", "UTF8" -> "UTF-8", "UTF16BE" -> "UTF-16BE".
std::string_view charsetNameForCode(std::string_view code);

// True when the converter accepts the name as a charset.
bool CharsetAvailable(std::string_view charset);

// True for a value CharsetCode can take: empty (標準, no conversion),
// "FULLAUTO(遅め)", or a charset the converter accepts.
bool CharsetCodeKnown(std::string_view code);

// The iconv name for a charset name ("Shift_JIS" -> "CP932", "UNICODE" ->
// "UTF-16LE", "_autodetect" -> the judged code's, "UTF-16" by its mark).
std::string iconvSourceName(std::string_view charset, std::string_view fileStart,
                            std::string_view judgedCode = {});

} // namespace dorvan::charset
