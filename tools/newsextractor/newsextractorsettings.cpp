#include "tools/newsextractor/newsextractorsettings.h"

#include "core/scopedkey.h"
#include "core/userprompt.h"

namespace velmora {

namespace {

void writeNewsExtractorValue(UserPrompt &prompt, const Result<void> &written) {
    prompt.showInformation(written.ok() ? noticeSettingsChanged() : written.error());
}

// The settings check's questions: Yes and No, captioned "確認" (translated under the context
// of the window's former asker, which the translations know it by).
bool confirm(UserPrompt &prompt, const QString &question) {
    return prompt.askYesNo(QCoreApplication::translate("NewsExtractorWindowAsker", "確認"),
                           question);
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

NewsExtractorOptions ReadNewsExtractorOptions(Registry &registry, UserPrompt &prompt) {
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
        if (!confirm(prompt, questionSeparatorContinue()))
            options.closeRequested = true;
        if (confirm(prompt, questionSeparatorFix())) {
            key.write(settings::newsExtractor::Separator, QStringLiteral("\\t"));
            writeNewsExtractorValue(prompt, key.status());
        }
    }
    if (!options.closeRequested && key.value(settings::newsExtractor::DoubleQuote)) {
        if (!confirm(prompt, questionQuoteContinue()))
            options.closeRequested = true;
        if (confirm(prompt, questionQuoteFix())) {
            key.write(settings::newsExtractor::DoubleQuote, false);
            writeNewsExtractorValue(prompt, key.status());
        }
    }
    return options;
}

} // namespace velmora
