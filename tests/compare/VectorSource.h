#pragma once
// A line source over a vector of lines, for feeding the matcher in tests.
#include "compare/Matcher.h"

#include <string>
#include <vector>

namespace dorvan::compare::test {

using Lines = std::vector<std::string>;

class VectorSource : public LineSource
{
public:
    explicit VectorSource(const Lines &lines) : m_lines(lines) {}
    bool next(std::string_view &line) override
    {
        if (m_next >= m_lines.size())
            return false;
        line = m_lines[m_next++];
        return true;
    }
    size_t delivered() const { return m_next; }

private:
    const Lines &m_lines;
    size_t m_next = 0;
};

} // namespace dorvan::compare::test
