/*
 * Turns a run's reports into lines on the standard streams and records some of them in a job
 * outcome. QuietServices builds each line whole, writes it with one fwrite and flushes it, so that
 * it does not wait in the buffer while the job goes on. OutcomeServices records first and then
 * passes the same arguments to the inner services. Both use joinMessageLines, so a recorded
 * failure has the wording QuietServices prints.
 */
#include "RunServices.h"

#include <cstdio>

namespace dorvan::core {

std::string joinMessageLines(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // CR LF is one break, so its LF is skipped here; otherwise the pair would give two
            // separators.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += " / ";
            continue;
        }
        out.push_back(c);
    }
    return out;
}

void QuietServices::AddResultEntry(std::string_view path, std::string_view info)
{
    std::string line;
    line.reserve(path.size() + info.size() + 2);
    line.append(path).append("\t").append(info).append("\n");
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void QuietServices::messageBox(std::string_view title, std::string_view text)
{
    ++m_messages;
    std::string line(title);
    line.append(": ").append(joinMessageLines(text)).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void QuietServices::notice(std::string_view text)
{
    std::string line("dorvan: ");
    line.append(joinMessageLines(text)).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// The path is dropped, as the line on standard error carries only the text.
void QuietServices::resultNotice(std::string_view, std::string_view text)
{
    notice(text);
}

void OutcomeServices::AddResultEntry(std::string_view path, std::string_view info)
{
    m_outcome.entries.push_back({std::string(path), std::string(info)});
    m_inner.AddResultEntry(path, info);
}

void OutcomeServices::messageBox(std::string_view title, std::string_view text)
{
    m_outcome.failures.push_back(std::string(title) + ": " + joinMessageLines(text));
    m_inner.messageBox(title, text);
}

} // namespace dorvan::core
