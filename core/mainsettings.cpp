#include "core/mainsettings.h"

#include "core/commalist.h"
#include "platform/registry.h"

namespace velmora {

namespace {

// Reads each value only when it exists; a wrong type throws RegistryError.
struct Reader {
    Registry &reg;
    void text(const char *name, QString &field) {
        const QString n = QString::fromLatin1(name);
        if (reg.valueExists(n))
            field = reg.readString(n);
    }
    void integer(const char *name, int &field) {
        const QString n = QString::fromLatin1(name);
        if (reg.valueExists(n))
            field = reg.readInteger(n);
    }
    void integer(const char *name, std::optional<int> &field) {
        const QString n = QString::fromLatin1(name);
        if (reg.valueExists(n))
            field = reg.readInteger(n);
    }
    void boolean(const char *name, bool &field) {
        const QString n = QString::fromLatin1(name);
        if (reg.valueExists(n))
            field = reg.readBool(n);
    }
    void list(const char *name, QStringList &field) {
        const QString n = QString::fromLatin1(name);
        if (reg.valueExists(n))
            field = parseCommaList(reg.readString(n));
    }
    void widths(const char *name, QList<int> &field) {
        const QString n = QString::fromLatin1(name);
        if (reg.valueExists(n))
            applyColumnWidths(field, reg.readString(n));
    }
};

}  // namespace

QString storedHomePage() {
    try {
        Registry registry;
        if (registry.openKey(kProductKey, false) && registry.valueExists(QStringLiteral("HomePage")))
            return registry.readString(QStringLiteral("HomePage"));
    } catch (const RegistryError &) {
        // A wrong-typed value falls back to the built-in address.
    }
    return QStringLiteral("https://velmora.example.org/");
}

QString loadMainSettings(Registry &registry, MainSettings &s) {
    if (!registry.openKey(kProductKey, false))
        return {};
    try {
        Reader r{registry};
        r.text("DefaultDir", s.DefaultDir);
        r.integer("Flags", s.Flags);
        r.integer("SameNameAction", s.SameNameAction);
        r.text("AsNumericChar", s.AsNumericChar);
        r.boolean("DeleteAfterPerform", s.DeleteAfterPerform);
        r.list("DeleteExtension", s.DeleteExtension);
        r.list("ConvertExtension", s.ConvertExtension);
        r.integer("DeleteCharCount", s.DeleteCharCount);
        r.integer("SortType", s.SortType);
        r.widths("FileListColumn", s.FileListColumn);
        r.widths("DirListColumn", s.DirListColumn);
        r.boolean("ShowToolBar", s.ShowToolBar);
        r.integer("WindowX", s.WindowTop);
        r.integer("WindowY", s.WindowLeft);
        r.integer("WindowHeight", s.WindowHeight);
        r.integer("WindowWidth", s.WindowWidth);
        r.boolean("WindowState", s.WindowState);
        r.integer("VSplitter", s.VSplitter);
        r.integer("HSplitter", s.HSplitter);
    } catch (const RegistryError &error) {
        registry.closeKey();
        return error.message();
    }
    registry.closeKey();
    return {};
}

std::optional<QByteArray> loadToolBarState(Registry &registry) {
    if (!registry.openKey(kProductKey, false))
        return std::nullopt;
    std::optional<QByteArray> result;
    const QString name = QStringLiteral("ToolBar");
    if (registry.valueExists(name)) {
        const QByteArray bytes = registry.readBinary(name);
        if (bytes.size() == kToolBarButtonCount)
            result = bytes;
    }
    registry.closeKey();
    return result;
}

void saveMainSettings(Registry &registry, const MainSettings &s) {
    registry.openKey(kProductKey, true);
    registry.writeString(QStringLiteral("DefaultDir"), s.DefaultDir);
    registry.writeInteger(QStringLiteral("SortType"), s.SortType);
    registry.writeInteger(QStringLiteral("VSplitter"), s.VSplitter);
    registry.writeInteger(QStringLiteral("HSplitter"), s.HSplitter);
    registry.writeBool(QStringLiteral("WindowState"), s.WindowState);
    if (!s.WindowState) {
        if (s.WindowTop)
            registry.writeInteger(QStringLiteral("WindowX"), *s.WindowTop);
        if (s.WindowLeft)
            registry.writeInteger(QStringLiteral("WindowY"), *s.WindowLeft);
        if (s.WindowHeight)
            registry.writeInteger(QStringLiteral("WindowHeight"), *s.WindowHeight);
        if (s.WindowWidth)
            registry.writeInteger(QStringLiteral("WindowWidth"), *s.WindowWidth);
    }
    registry.writeString(QStringLiteral("FileListColumn"), formatColumnWidths(s.FileListColumn));
    registry.writeString(QStringLiteral("DirListColumn"), formatColumnWidths(s.DirListColumn));
    registry.writeBool(QStringLiteral("ShowToolBar"), s.ShowToolBar);
    registry.writeBool(QStringLiteral("DeleteAfterPerform"), s.DeleteAfterPerform);
    registry.closeKey();
    registry.openKey(kProductKey, true);
    registry.writeBinary(QStringLiteral("ToolBar"), s.ToolBar);
    registry.closeKey();
}

}  // namespace velmora
