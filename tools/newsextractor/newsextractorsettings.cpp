#include "tools/newsextractor/newsextractorsettings.h"

#include "core/settingstore.h"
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
    loadSettingIfValid(registry, settings::ExtractLogColumn, settings.columnWidths);
    loadSettingIfValid(registry, settings::ExtractLogTop, settings.top);
    loadSettingIfValid(registry, settings::ExtractLogLeft, settings.left);
    loadSettingIfValid(registry, settings::ExtractLogHeight, settings.height);
    loadSettingIfValid(registry, settings::ExtractLogWidth, settings.width);
    return settings;
}

Result<void> WriteExtractLogWindowSettings(Registry &registry,
                                           const ExtractLogWindowSettings &settings) {
    SettingsWriter key(registry);
    key.write(settings::ExtractLogColumn, settings.columnWidths);
    key.write(settings::ExtractLogTop, settings.top);
    key.write(settings::ExtractLogLeft, settings.left);
    key.write(settings::ExtractLogHeight, settings.height);
    key.write(settings::ExtractLogWidth, settings.width);
    return key.status();
}

NewsExtractorOptions ReadNewsExtractorOptions(Registry &registry, UserPrompt &prompt) {
    NewsExtractorOptions options;
    if (!settingsKeyExists(registry, SettingsKey::NewsExtractor))
        return options;
    // Values of the wrong type count as absent.
    options.outDir = settingValue(registry, settings::newsExtractor::OutDir);
    options.fromDir = settingValue(registry, settings::newsExtractor::FromDir);
    int naming = settings::newsExtractor::FileName.fallback;
    options.subjectNaming =
        loadSettingIfValid(registry, settings::newsExtractor::FileName, naming) && naming == 2;

    // A write that fails leaves the next one undone (and its notice repeats the failure).
    SettingsWriter key(registry);
    QString separator;
    if (loadSettingIfValid(registry, settings::newsExtractor::Separator, separator) &&
        separator != QLatin1String("\t") && separator != QLatin1String("\\t")) {
        if (!confirm(prompt, questionSeparatorContinue()))
            options.closeRequested = true;
        if (confirm(prompt, questionSeparatorFix())) {
            key.write(settings::newsExtractor::Separator, QStringLiteral("\\t"));
            writeNewsExtractorValue(prompt, key.status());
        }
    }
    if (!options.closeRequested && settingValue(registry, settings::newsExtractor::DoubleQuote)) {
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
