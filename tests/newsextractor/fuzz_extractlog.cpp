// Extract logs come from another program and may be damaged or hand-edited: parsing, sorting
// and series selection must hold for any bytes.
#include "core/progress.h"
#include "platform/codepage.h"
#include "platform/fileops.h"
#include "tools/newsextractor/extractlog.h"
#include "tools/newsextractor/newsextractorsession.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace velmora;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Each input is parsed under both code pages, since bytes that decode in one may fail in the
    // other.
    for (int codePage : {TextCodec::Cp932, TextCodec::Utf8}) {
        NewsExtractorSession session(FileOps::system());
        session.rows() = ParseExtractLog(bytes, TextCodec(codePage), noProgress());
        for (const ExtractLogEntry &row : session.rows()) {
            // Every kept row needs a total of two or more and a subject no longer than the input;
            // anything else traps.
            if (row.total < 2 || row.subject.size() > bytes.size())
                __builtin_trap();
        }
        // At most 64 rows are each selected alone and run through the click handler, which bounds
        // the time per input.
        for (qsizetype i = 0; i < session.rows().size() && i < 64; ++i) {
            session.selectOnly(i);
            session.ExtractLogClick();
        }
    }
    QString subject = QString::fromUtf8(bytes);
    int part = 0, total = 0;
    const qsizetype before = subject.size();
    ParsePartGroup(subject, part, total);
    // ParsePartGroup may only shorten the subject.
    if (subject.size() > before)
        __builtin_trap();
    return 0;
}
