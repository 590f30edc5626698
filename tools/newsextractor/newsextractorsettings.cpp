#include "tools/newsextractor/newsextractorsettings.h"

#include "core/commalist.h"

#include "platform/registry.h"
#include "tools/newsextractor/newsextractorasker.h"

#include <QStringList>

#include <functional>

namespace velmora {

namespace {


// Reads one value if it exists; one of the wrong type keeps the default, as a missing one does.
template <typename T>
std::optional<T> readIfPresent(Registry &registry, const QString &name, T (Registry::*read)(const QString &) const) {
    if (!registry.valueExists(name))
        return std::nullopt;
    try {
        return (registry.*read)(name);
    } catch (const RegistryError &) {
        return std::nullopt;
    }
}

void writeNewsExtractorValue(NewsExtractorAsker &asker, const std::function<void()> &write) {
    try {
        write();
        asker.notify(noticeSettingsChanged());
    } catch (const RegistryError &error) {
        asker.notify(error.message());
    }
}

}  // namespace

ExtractLogWindowSettings ReadExtractLogWindowSettings(Registry &registry) {
    ExtractLogWindowSettings settings;
    if (!registry.openKey(productKeyPath(), false))
        return settings;
    if (std::optional<QString> columns = readIfPresent(registry, QStringLiteral("ExtractLogColumn"), &Registry::readString))
        applyColumnWidths(settings.columnWidths, *columns);
    settings.top = readIfPresent(registry, QStringLiteral("ExtractLogTop"), &Registry::readInteger);
    settings.left = readIfPresent(registry, QStringLiteral("ExtractLogLeft"), &Registry::readInteger);
    settings.height = readIfPresent(registry, QStringLiteral("ExtractLogHeight"), &Registry::readInteger);
    settings.width = readIfPresent(registry, QStringLiteral("ExtractLogWidth"), &Registry::readInteger);
    registry.closeKey();
    return settings;
}

void WriteExtractLogWindowSettings(Registry &registry, const ExtractLogWindowSettings &settings) {
    if (!registry.openKey(productKeyPath(), true))
        return;
    registry.writeString(QStringLiteral("ExtractLogColumn"), formatColumnWidths(settings.columnWidths));
    const auto writeBound = [&](const char *name, const std::optional<int> &value) {
        if (value)
            registry.writeInteger(QString::fromLatin1(name), *value);
    };
    writeBound("ExtractLogTop", settings.top);
    writeBound("ExtractLogLeft", settings.left);
    writeBound("ExtractLogHeight", settings.height);
    writeBound("ExtractLogWidth", settings.width);
    registry.closeKey();
}

NewsExtractorOptions ReadNewsExtractorOptions(Registry &registry, NewsExtractorAsker &asker) {
    NewsExtractorOptions options;
    if (!registry.openKey(newsExtractorKeyPath(), false))
        return options;
    options.outDir = readIfPresent(registry, QStringLiteral("OutDir"), &Registry::readString).value_or(QString());
    options.fromDir = readIfPresent(registry, QStringLiteral("From-Dir"), &Registry::readBool).value_or(false);
    options.subjectNaming = readIfPresent(registry, QStringLiteral("File-Name"), &Registry::readInteger) == 2;

    const std::optional<QString> separator = readIfPresent(registry, QStringLiteral("Separater"), &Registry::readString);
    if (separator && *separator != QLatin1String("\t") && *separator != QLatin1String("\\t")) {
        if (!asker.askYesNo(questionSeparatorContinue()))
            options.closeRequested = true;
        if (asker.askYesNo(questionSeparatorFix()))
            writeNewsExtractorValue(asker,
                                    [&] { registry.writeString(QStringLiteral("Separater"), QStringLiteral("\\t")); });
    }
    if (!options.closeRequested &&
        readIfPresent(registry, QStringLiteral("Dblquort"), &Registry::readBool).value_or(false)) {
        if (!asker.askYesNo(questionQuoteContinue()))
            options.closeRequested = true;
        if (asker.askYesNo(questionQuoteFix()))
            writeNewsExtractorValue(asker, [&] { registry.writeBool(QStringLiteral("Dblquort"), false); });
    }
    registry.closeKey();
    return options;
}

}  // namespace velmora
