/*
 * Holds the version record compiled into the program, formats it once into the version text the
 * program shows, and supplies the maker's notice.
 */
#include "core/versionstring.h"

#include <cstdio>

namespace velmora {

const FixedFileInfo *programVersionRecord() {
    // Each 32-bit field packs a high part shifted by 16 with a low part, so these read as file
    // version 2.1 and 2.341, with flags 0.
    static const FixedFileInfo record{(2u << 16) | 1u, (2u << 16) | 341u, (2u << 16) | 1u,
                                      (2u << 16) | 341u, 0u};
    return &record;
}

QString BuildVersionString(const FixedFileInfo *record) {
    if (!record)
        return {};
    const char *suffix = "";
    if (record->fileFlags == 1)
        suffix = "[beta]";
    else if (record->fileFlags == 2)
        suffix = "[Preview Release]";
    char buffer[128];
    // The fields split as high and low halves: (2<<16)|1 and (2<<16)|341 give "Version 2.1.2 Build
    // 341 ", and the blank stays even when the suffix is empty.
    std::snprintf(buffer, sizeof buffer, "Version %u.%u.%u Build %u %s",
                  record->fileVersionMS >> 16, record->fileVersionMS & 0xFFFF,
                  record->fileVersionLS >> 16, record->fileVersionLS & 0xFFFF, suffix);
    return QString::fromLatin1(buffer);
}

const QString &versionString() {
    // A function-local static is initialised once, on the first call, and later calls return the
    // same text.
    static const QString text = BuildVersionString(programVersionRecord());
    return text;
}

QString makerNotice() {
    return QStringLiteral("Copyright (C) 2026 Drosk Software");
}

} // namespace velmora
