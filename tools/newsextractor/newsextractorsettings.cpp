#include "tools/newsextractor/newsextractorsettings.h"

#include "core/scopedkey.h"
#include "tools/newsextractor/newsextractorasker.h"

namespace velmora {

namespace {

void writeNewsExtractorValue(NewsExtractorAsker &asker, const Result<void> &written) {
    asker.notify(written.ok() ? noticeSettingsChanged() : written.error());
}

} // namespace

ExtractLogWindowSettings ReadExtractLogWindowSettings(Registry &registry) {
    // A value of the wrong type keeps its default, as a missing one does.
    ExtractLogWindowSettings settings;
    const ScopedKey key(registry, SettingsKey::Product, ScopedKey::OpenExisting);
    key.readIfValid(settings::ExtractLogColumn, settings.columnWidths);
    key.readIfValid(settings::ExtractLogTop, settings.top);
    key.readIfValid(settings::ExtractLogLeft, settings.left);
    key.readIfValid(settings::ExtractLogHeight, settings.height);
    key.readIfValid(settings::ExtractLogWidth, settings.width);
    return settings;
}

Result<void> WriteExtractLogWindowSettings(Registry &registry,
                                           const ExtractLogWindowSettings &settings) {
    ScopedKey key(registry, SettingsKey::Product, ScopedKey::Create);
    key.write(settings::ExtractLogColumn, settings.columnWidths);
    key.write(settings::ExtractLogTop, settings.top);
    key.write(settings::ExtractLogLeft, settings.left);
    key.write(settings::ExtractLogHeight, settings.height);
    key.write(settings::ExtractLogWidth, settings.width);
    return key.status();
}

NewsExtractorOptions ReadNewsExtractorOptions(Registry &registry, NewsExtractorAsker &asker) {
    NewsExtractorOptions options;
    ScopedKey key(registry, SettingsKey::NewsExtractor, ScopedKey::OpenExisting);
    if (!key.isOpen())
        return options;
    // Values of the wrong type count as absent.
    options.outDir = key.value(settings::newsExtractor::OutDir);
    options.fromDir = key.value(settings::newsExtractor::FromDir);
    int naming = settings::newsExtractor::FileName.fallback;
    options.subjectNaming =
        key.readIfValid(settings::newsExtractor::FileName, naming) && naming == 2;

    QString separator;
    if (key.readIfValid(settings::newsExtractor::Separator, separator) &&
        separator != QLatin1String("\t") && separator != QLatin1String("\\t")) {
        if (!asker.askYesNo(questionSeparatorContinue()))
            options.closeRequested = true;
        if (asker.askYesNo(questionSeparatorFix())) {
            key.write(settings::newsExtractor::Separator, QStringLiteral("\\t"));
            writeNewsExtractorValue(asker, key.status());
        }
    }
    if (!options.closeRequested && key.value(settings::newsExtractor::DoubleQuote)) {
        if (!asker.askYesNo(questionQuoteContinue()))
            options.closeRequested = true;
        if (asker.askYesNo(questionQuoteFix())) {
            key.write(settings::newsExtractor::DoubleQuote, false);
            writeNewsExtractorValue(asker, key.status());
        }
    }
    return options;
}

} // namespace velmora
