#pragma once

// Turns a fuzzer's bytes into the texts a target needs: the input is split
// at NUL bytes, each part decoded as UTF-8 (invalid sequences become
// replacement characters, as the program's own readers do).

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace gavelry::fuzz {

// The whole input as one text.
inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QStringList parts(const uint8_t *data, size_t size, int count)
{
    QStringList texts;
    const char *begin = reinterpret_cast<const char *>(data);
    const char *end = begin + size;
    const char *start = begin;
    for (const char *p = begin; p < end && texts.size() < count - 1; ++p) {
        if (*p == '\0') {
            texts << QString::fromUtf8(start, p - start);
            start = p + 1;
        }
    }
    texts << QString::fromUtf8(start, end - start);
    while (texts.size() < count)
        texts << QString();
    return texts;
}

// What every target's LLVMFuzzerInitialize does first: the application
// object Qt's text and locale code expects, and no message output (the code
// under test reports some failures through qWarning).
void initialize(int *argc, char ***argv);

} // namespace gavelry::fuzz
