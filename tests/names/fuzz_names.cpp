// Feeds arbitrary text to the name rules, the series analysis, the number conversion and the
// comma-list reader: none may crash, and what the comma writer produces must read back.

#include "core/commalist.h"
#include "tools/names/namerules.h"
#include "tools/names/options.h"
#include "tools/names/series.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace velmora;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    NameRuleSettings settings;
    settings.flags = 0x3F;
    settings.deleteExtension = parseCommaList(text);
    settings.convertExtension = settings.deleteExtension;
    const NameDecision decision = decideName(QStringLiteral("/d/") + text, settings);
    if (!decision.remove && !decision.newPath.startsWith(QStringLiteral("/d/")))
        std::abort(); // the rules never leave the folder

    QString series;
    DeriveSeriesName(text, series, SeriesRules{});
    DeriveSeriesName(text, series, SeriesRules{text.left(4), int(size % 8)});
    (void)strToInt32(text);

    QStringList items = parseCommaList(text);
    items.removeAll(QString());
    if (parseCommaList(formatCommaList(items)) != items)
        std::abort();
    return 0;
}
