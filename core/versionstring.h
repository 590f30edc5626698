#pragma once

#include <QString>
#include <QtGlobal>

namespace velmora {

// The fixed part of a version record, as a Windows version resource carries it.
struct FixedFileInfo {
    quint32 fileVersionMS; // major << 16 | minor
    quint32 fileVersionLS; // release << 16 | build
    quint32 productVersionMS;
    quint32 productVersionLS;
    quint32 fileFlags;
};

// The record compiled into this program: file version 2.1.2.341, flags 0.
const FixedFileInfo *programVersionRecord();

// "Version 2.1.2 Build 341 " + suffix ("[beta]" for flags exactly 1, "[Preview Release]" for
// exactly 2, else empty; the blank before it is always written). No record: empty text.
QString BuildVersionString(const FixedFileInfo *record);

// Built once from programVersionRecord().
const QString &versionString();

// The maker's notice of the version record and the About box.
QString makerNotice();

} // namespace velmora
