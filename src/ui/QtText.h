#pragma once
// Texts between Qt and the layers below. Paths and file names go through
// the file system's encoding, so a name that is not UTF-8 comes back byte
// for byte; other texts (options, messages) are UTF-8.

#include <QFile>
#include <QString>

#include <string>
#include <string_view>

namespace dorvan::ui {

inline QString qs(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

inline std::string ss(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

inline QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace dorvan::ui
