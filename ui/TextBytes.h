// The program's names, answers and file contents are 8-bit bytes; these convert them to and from
// the text of the controls.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>

// Bytes shown one character each, as the registry answers and the scan file hold them.
inline QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Names, answers and file text as users should read them: UTF-8 where they are (international names,
// most registries today), else Latin-1 (files and servers of 2001).
inline QString Text(const std::string& text)
{
    const QByteArray bytes(text.data(), qsizetype(text.size()));
    QString utf8 = QString::fromUtf8(bytes);
    return utf8.toUtf8() == bytes ? utf8 : Latin1(text);
}

// Control text in the system's 8-bit encoding: typed names, paths and phrases.
inline std::string Bytes(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}
