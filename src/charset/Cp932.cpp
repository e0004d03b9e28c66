/*
 * Converts single characters between Unicode and code page 932 by looking them up in lazily built
 * pages. encode and decode turn a character into a page number and an index and ask the one shared
 * Table. A page met for the first time is built under the mutex by running its 256 entries through
 * iconv, then published through an atomic pointer. Entries that do not convert keep the page's
 * "none" value, so callers see a failed conversion and an unassigned code alike.
 */
#include "Cp932.h"

#include "Sjis.h"
#include "Utf8.h"

#include <array>
#include <atomic>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dorvan::charset::cp932 {

namespace {

const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
constexpr char32_t kInvalidBase = 0x200000; // above every code point

// Converts in whole from a reset state, or gives false.
bool convertWhole(iconv_t cd, std::string_view in, char *out, size_t room, size_t &size)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *src = const_cast<char *>(in.data());
    char *dst = out;
    size_t left = in.size();
    size_t free = room;
    // iconv gives -1 for invalid or cut-off input and for a full buffer; a positive result only
    // counts irreversible conversions and passes as success.
    if (iconv(cd, &src, &left, &dst, &free) == static_cast<size_t>(-1) || left != 0)
        return false;
    size = room - free;
    return true;
}

class Table
{
public:
    Table() : m_to(iconv_open("CP932", "UTF-8")), m_from(iconv_open("UTF-8", "CP932")) {}
    ~Table()
    {
        if (m_to != kNone)
            iconv_close(m_to);
        if (m_from != kNone)
            iconv_close(m_from);
    }
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;

    bool available() const { return m_to != kNone && m_from != kNone; }

    const Form *formPage(unsigned high)
    {
        // The acquire pairs with the release store in filled, so a thread that sees the pointer
        // also sees the finished entries.
        const FormPage *page = m_forms[high].load(std::memory_order_acquire);
        if (!page)
            page = filled(m_forms[high], [this, high] { return fillForms(high); });
        return page->data();
    }

    // Row 0 holds the single bytes; row 1 + (lead - 0x80) the pairs of a
    // lead byte.
    char32_t decodeAt(size_t row, unsigned char c)
    {
        const CharPage *page = m_chars[row].load(std::memory_order_acquire);
        if (!page)
            page = filled(m_chars[row], [this, row] { return fillChars(row); });
        return (*page)[c];
    }

private:
    using FormPage = std::array<Form, 256>;
    using CharPage = std::array<char32_t, 256>;

    // Fills a page once, under the lock that also guards the iconv
    // handles; a filled page is read without the lock ever after.
    template <typename Page, typename Fill>
    const Page *filled(std::atomic<const Page *> &slot, Fill fill)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Looks again under the lock, since another thread may have filled the slot after the
        // caller found it empty.
        const Page *page = slot.load(std::memory_order_relaxed);
        if (page)
            return page;
        std::unique_ptr<Page> made = fill();
        page = made.get();
        // The vector takes ownership before the pointer is published; when it grows it moves only
        // the unique_ptrs, so published pages keep their address.
        keep(std::move(made));
        slot.store(page, std::memory_order_release);
        return page;
    }
    void keep(std::unique_ptr<FormPage> page) { m_formPages.push_back(std::move(page)); }
    void keep(std::unique_ptr<CharPage> page) { m_charPages.push_back(std::move(page)); }

    std::unique_ptr<FormPage> fillForms(char32_t high)
    {
        auto page = std::make_unique<FormPage>();
        // Without both handles the empty page is still published, so every lookup in it gives size
        // 0 and it is not tried again.
        if (!available())
            return page;
        std::string utf8;
        for (char32_t low = 0; low < 256; ++low) {
            // For example, high 0x30 and low 0x1C make U+301C, whose entry becomes size 2 with
            // bytes 81 60.
            char32_t cp = (high << 8) | low;
            if (cp >= 0xD800 && cp <= 0xDFFF)
                continue;
            utf8.clear();
            appendUtf8(utf8, cp);
            char out[8];
            size_t size = 0;
            if (!convertWhole(m_to, utf8, out, sizeof out, size) || size == 0 || size > 2)
                continue;
            Form &f = (*page)[low];
            f.size = static_cast<unsigned char>(size);
            f.bytes[0] = static_cast<unsigned char>(out[0]);
            f.bytes[1] = size == 2 ? static_cast<unsigned char>(out[1]) : 0;
        }
        return page;
    }

    std::unique_ptr<CharPage> fillChars(size_t row)
    {
        auto page = std::make_unique<CharPage>();
        page->fill(kNoChar);
        if (!available())
            return page;
        for (unsigned c = 0; c < 256; ++c) {
            char in[2];
            size_t inLen = 0;
            // Row 1 stands for lead byte 0x80 and row 128 for 0xFF, which with row 0 makes the 129
            // slots of m_chars.
            if (row > 0)
                in[inLen++] = static_cast<char>(0x80 + row - 1);
            in[inLen++] = static_cast<char>(c);
            char out[8];
            size_t size = 0;
            if (!convertWhole(m_from, std::string_view(in, inLen), out, sizeof out, size) ||
                size == 0)
                continue;
            std::string_view utf8(out, size);
            size_t i = 0;
            char32_t cp = decodeUtf8(utf8, i, kInvalidBase);
            // Stored only when the output is exactly one valid code point; anything longer stays
            // kNoChar.
            if (i == size && !isInvalidByte(cp, kInvalidBase))
                (*page)[c] = cp;
        }
        return page;
    }

    std::mutex m_mutex;
    iconv_t m_to;
    iconv_t m_from;
    std::array<std::atomic<const FormPage *>, 256> m_forms{};
    std::array<std::atomic<const CharPage *>, 129> m_chars{};
    std::vector<std::unique_ptr<FormPage>> m_formPages;
    std::vector<std::unique_ptr<CharPage>> m_charPages;
};

Table &table()
{
    static Table t;
    return t;
}

} // namespace

const Form &encode(char32_t cp)
{
    static const Form none;
    // Beyond the BMP, cp >> 8 would reach 256 or more and index past the page slots.
    if (cp >= 0x10000)
        return none;
    return table().formPage(cp >> 8)[cp & 0xFF];
}

const Form *formPage(unsigned high)
{
    return table().formPage(high);
}

char32_t decode(const unsigned char *p, size_t left, size_t &length)
{
    unsigned char c = p[0];
    if (isSjisLead(c) && left >= 2) {
        length = 2;
        // The pair 82 A0 reads row 3, entry A0, which holds U+3042.
        return table().decodeAt(1 + (c - 0x80), p[1]);
    }
    length = 1;
    // A lead byte at the very end takes one byte and gives kNoChar, so a caller's loop still
    // advances.
    return isSjisLead(c) ? kNoChar : table().decodeAt(0, c);
}

bool available()
{
    return table().available();
}

} // namespace dorvan::charset::cp932
