#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

class Registry;

inline const QString kProductKey = QStringLiteral("\\Software\\Drosk\\Velmora");

// Option bits of "Flags".
enum FlagBits : int {
    FlagDeleteWithExtension = 0x01,
    FlagRemoveParentheses = 0x02,
    FlagConvertExtension = 0x04,
    FlagSearchSubFolder = 0x08,
    FlagForceLowerCase = 0x10,
    FlagRemoveHyphen = 0x20,
    FlagOverwriteWithValidImage = 0x40,
    FlagAllOptions = 0x7F,  // bits 7-31 are always 0
};

constexpr int kToolBarButtonCount = 21;

// The main window's in-memory copies of the stored values, with their defaults. All code
// reads these fields, never the store.
struct MainSettings {
    QString DefaultDir;
    int Flags = 2;
    int SameNameAction = 4;
    QString AsNumericChar = QStringLiteral("_()~[]");
    bool DeleteAfterPerform = false;
    QStringList DeleteExtension{QStringLiteral(".txt"), QStringLiteral(".doc"), QStringLiteral(".htm"),
                                QStringLiteral(".html"), QStringLiteral(".mid")};
    QStringList ConvertExtension{QStringLiteral(".jpeg=.jpg"), QStringLiteral(".jpe=.jpg"),
                                 QStringLiteral(".mpeg=.mpg"), QStringLiteral(".htm=.html")};
    int DeleteCharCount = 3;
    int SortType = 0;
    QList<int> FileListColumn{165, 100, 100, 100};
    QList<int> DirListColumn{100, 150};
    bool ShowToolBar = true;
    // Window placement: absent means the platform's default placement and size.
    // Stored under "WindowX" (the TOP edge) and "WindowY" (the LEFT edge): stored files rely
    // on that swap, so it stays.
    std::optional<int> WindowTop, WindowLeft, WindowHeight, WindowWidth;
    bool WindowState = false;  // maximised
    int VSplitter = 256;
    int HSplitter = 132;
    // One byte per toolbar button (separators included): 1 shown, 0 hidden.
    QByteArray ToolBar = QByteArray(kToolBarButtonCount, '\1');
};

// The maker's home page: the "HomePage" value of the product key, else the built-in address.
// Opened by the Help menu and written into CRC lists.
QString storedHomePage();

// Reads the product key's values in their stored order, each only when it exists, without
// creating anything. A value of the wrong type stops the reading there: the values read
// before it are kept, and the error text is returned (empty when all went well).
QString loadMainSettings(Registry &registry, MainSettings &settings);

// The "ToolBar" value, read on its own: used only when it has one byte per button.
std::optional<QByteArray> loadToolBarState(Registry &registry);

// Writes the values stored at exit, in order; the geometry only when not maximised.
void saveMainSettings(Registry &registry, const MainSettings &settings);

}  // namespace velmora
