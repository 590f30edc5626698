#pragma once

// Every stored setting of the program in one place: the key it lives under, its value name,
// and what a reader gets while it is not stored. Windows, tools and the command line take
// names and defaults from here and nowhere else; the store's text form follows from these
// names, so none of them may change.

#include "core/filemover.h" // SameNamePolicy, stored as "SameNameAction"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <tuple>

namespace velmora {

// The keys settings live under.
enum class SettingsKey {
    Product,       // the program's own values
    DirList,       // one sub-key per class, below the product key
    Thumbnail,     // the catalog dialog's values, below the product key
    NewsExtractor, // News Extractor's own key, read and corrected by the support window
};

// The key's absolute path in the store ("\Software\Drosk\Velmora", ...).
QString settingsKeyPath(SettingsKey key);
// The sub-key of one class below "DirList".
QString classKeyPath(const QString &className);

inline const QString kProductKey = settingsKeyPath(SettingsKey::Product);

// The file list's sort key ("SortType"), also the index of the column that sorts by it.
enum SortKey : int {
    SortByName = 0,
    SortBySize = 1,
    SortByDate = 2,
    SortByFolder = 3,
};

// The preview check boxes of the overwrite and delete prompts, kept while the program runs
// (never stored).
enum PromptPreviewFlag : int {
    PreviewNewFile = 1,
    PreviewExistingFile = 2,
    PreviewDeletedFile = 4,
};

// Option bits of "Flags".
enum FlagBits : int {
    FlagDeleteWithExtension = 0x01,
    FlagRemoveParentheses = 0x02,
    FlagConvertExtension = 0x04,
    FlagSearchSubFolder = 0x08,
    FlagForceLowerCase = 0x10,
    FlagRemoveHyphen = 0x20,
    FlagOverwriteWithValidImage = 0x40,
    FlagAllOptions = 0x7F, // bits 7-31 are always 0
};

constexpr int kToolBarButtonCount = 21;

// Code pages of the text files the program writes and reads ("CodePage").
constexpr int kCodePageShiftJis = 932;
constexpr int kCodePageUtf8 = 65001;

// One stored value. The C++ type says how it is stored: int, an enum, quint32 and
// std::optional<int> as REG_DWORD (the optional one written only when set); bool as REG_DWORD
// 1 or 0; QString as REG_SZ; QStringList as a comma list; QList<int> as column widths (a comma
// list applied over the widths in hand); QByteArray as REG_BINARY.
template <typename T> struct Setting {
    SettingsKey key;
    QStringView name;
    T fallback; // while not stored
    // A stored value this turns down reads as not stored (unset: every value of the type).
    bool (*accept)(const T &) = nullptr;

    QString valueName() const { return name.toString(); }
};

namespace settings {

// ---- the product key, read by the main window at start-up (its order: mainSettingsRows()) ----
inline const Setting<QString> DefaultDir{SettingsKey::Product, u"DefaultDir", QString()};
inline const Setting<int> Flags{SettingsKey::Product, u"Flags", FlagRemoveParentheses};
inline const Setting<SameNamePolicy> SameNameAction{SettingsKey::Product, u"SameNameAction",
                                                    SameNamePolicy::Ask};
inline const Setting<QString> AsNumericChar{SettingsKey::Product, u"AsNumericChar",
                                            QStringLiteral("_()~[]")};
inline const Setting<bool> DeleteAfterPerform{SettingsKey::Product, u"DeleteAfterPerform", false};
inline const Setting<QStringList> DeleteExtension{SettingsKey::Product,
                                                  u"DeleteExtension",
                                                  {QStringLiteral(".txt"), QStringLiteral(".doc"),
                                                   QStringLiteral(".htm"), QStringLiteral(".html"),
                                                   QStringLiteral(".mid")}};
inline const Setting<QStringList> ConvertExtension{
    SettingsKey::Product,
    u"ConvertExtension",
    {QStringLiteral(".jpeg=.jpg"), QStringLiteral(".jpe=.jpg"), QStringLiteral(".mpeg=.mpg"),
     QStringLiteral(".htm=.html")}};
inline const Setting<int> DeleteCharCount{SettingsKey::Product, u"DeleteCharCount", 3};
inline const Setting<SortKey> SortType{SettingsKey::Product, u"SortType", SortByName};
inline const Setting<QList<int>> FileListColumn{
    SettingsKey::Product, u"FileListColumn", {165, 100, 100, 100}};
inline const Setting<QList<int>> DirListColumn{SettingsKey::Product, u"DirListColumn", {100, 150}};
inline const Setting<bool> ShowToolBar{SettingsKey::Product, u"ShowToolBar", true};
inline const Setting<int> VSplitter{SettingsKey::Product, u"VSplitter", 256};
inline const Setting<int> HSplitter{SettingsKey::Product, u"HSplitter", 132};

// ---- the product key, other values ----
// Any other number reads as the default.
inline const Setting<int> CodePage{
    SettingsKey::Product, u"CodePage", kCodePageShiftJis,
    [](const int &v) { return v == kCodePageShiftJis || v == kCodePageUtf8; }};
inline const Setting<QString> HomePage{SettingsKey::Product, u"HomePage",
                                       QStringLiteral("https://velmora.example.org/")};
// The language of the windows: "auto" (the desktop's language), "ja" or "en"; any other text
// reads as "auto".
inline const Setting<QString> Language{
    SettingsKey::Product, u"Language", QStringLiteral("auto"), [](const QString &v) {
        return v == QLatin1String("auto") || v == QLatin1String("ja") || v == QLatin1String("en");
    }};
// The image-list HTML dialog: the index of each radio group's choice.
inline const Setting<int> HTMLOutputType{SettingsKey::Product, u"HTMLOutputType", 0};
inline const Setting<int> HTMLLinkPathType{SettingsKey::Product, u"HTMLLinkPathType", 0};
inline const Setting<int> HTMLPreviewSize{SettingsKey::Product, u"HTMLPreviewSize", 0};
inline const Setting<int> HTMLLinkFile{SettingsKey::Product, u"HTMLLinkFile", 0};
// The News Extractor support window.
inline const Setting<QList<int>> ExtractLogColumn{
    SettingsKey::Product, u"ExtractLogColumn", {240, 120, 100, 40, 50}};
inline const Setting<std::optional<int>> ExtractLogTop{SettingsKey::Product, u"ExtractLogTop",
                                                       std::nullopt};
inline const Setting<std::optional<int>> ExtractLogLeft{SettingsKey::Product, u"ExtractLogLeft",
                                                        std::nullopt};
inline const Setting<std::optional<int>> ExtractLogHeight{SettingsKey::Product, u"ExtractLogHeight",
                                                          std::nullopt};
inline const Setting<std::optional<int>> ExtractLogWidth{SettingsKey::Product, u"ExtractLogWidth",
                                                         std::nullopt};
// The sorting switches of the option dialog's last page, all off until chosen.
// After a move batch the current row is also selected and previewed.
inline const Setting<bool> SelectNextAfterMove{SettingsKey::Product, u"SelectNextAfterMove", false};
// Keys 1-9 in the file list move the selection to the Nth class.
inline const Setting<bool> NumberKeyMove{SettingsKey::Product, u"NumberKeyMove", false};
// The preview shows the whole picture, scaled down to the pane.
inline const Setting<bool> PreviewFit{SettingsKey::Product, u"PreviewFit", false};
// "ファイルを削除" moves files to the desktop trash.
inline const Setting<bool> DeleteToTrash{SettingsKey::Product, u"DeleteToTrash", false};
// The preview keeps its zoom and position from picture to picture (the view menu's switch).
inline const Setting<bool> ZoomLock{SettingsKey::Product, u"ZoomLock", false};
// How many rows the preview decodes ahead in the direction the user goes (and one behind),
// 0-8; 0 loads only the row reached, for slow network folders. Any other number reads as the
// default.
inline const Setting<int> PrefetchAhead{SettingsKey::Product, u"PrefetchAhead", 2,
                                        [](const int &v) { return v >= 0 && v <= 8; }};

// ---- each class's sub-key below "DirList": its folder in the default (unnamed) value ----
inline const Setting<QString> ClassFolder{SettingsKey::DirList, u"", QString()};
// The class's place in the list (0 first). Classes without one follow those with one, in the
// store's order, so a list stored before places were kept loads as it always did.
inline const Setting<std::optional<int>> ClassOrder{SettingsKey::DirList, u"Order", std::nullopt};

// ---- the catalog dialog ----
namespace thumbnail {
inline const Setting<QString> Title{SettingsKey::Thumbnail, u"Title", QString()};
inline const Setting<int> TextAlign{SettingsKey::Thumbnail, u"TextAlign",
                                    0}; // 0 left, 1 centre, 2 right
inline const Setting<int> ImageWidth{SettingsKey::Thumbnail, u"ImageWidth", 120};
inline const Setting<int> ImageHeight{SettingsKey::Thumbnail, u"ImageHeight", 120};
inline const Setting<int> ImagePerLine{SettingsKey::Thumbnail, u"ImagePerLine", 5};
// Colours as Windows colour values: 0x00BBGGRR, or 0x80000000 + a system colour index.
inline const Setting<quint32> BGColor{SettingsKey::Thumbnail, u"BGColor", 0x00FFFFFFu};
inline const Setting<QString> FontFace{SettingsKey::Thumbnail, u"FontFace",
                                       QStringLiteral("ＭＳ Ｐゴシック")};
// Points; 9 points is the dialog's 12-pixel character height at 96 dots per inch.
inline const Setting<int> FontSize{SettingsKey::Thumbnail, u"FontSize", 9};
inline const Setting<quint32> FontColor{SettingsKey::Thumbnail, u"FontColor",
                                        0x80000008u}; // window text
inline const Setting<bool> FontStyleBold{SettingsKey::Thumbnail, u"FontStyleBold", false};
inline const Setting<bool> FontStyleItalic{SettingsKey::Thumbnail, u"FontStyleItalic", false};
inline const Setting<bool> FontStyleUnderline{SettingsKey::Thumbnail, u"FontStyleUnderline", false};
inline const Setting<bool> FontStyleStrikeOut{SettingsKey::Thumbnail, u"FontStyleStrikeOut", false};
inline const Setting<int> JPEGQuality{SettingsKey::Thumbnail, u"JPEGQuality", 90};
inline const Setting<int> FilterIndex{SettingsKey::Thumbnail, u"FilterIndex",
                                      1}; // 1 Windows bitmap, 2 JPEG
} // namespace thumbnail

// ---- News Extractor's own values (its spelling) ----
namespace newsExtractor {
inline const Setting<QString> OutDir{SettingsKey::NewsExtractor, u"OutDir", QString()};
inline const Setting<bool> FromDir{SettingsKey::NewsExtractor, u"From-Dir", false};
inline const Setting<int> FileName{SettingsKey::NewsExtractor, u"File-Name",
                                   0}; // 2: named by subject
inline const Setting<QString> Separator{SettingsKey::NewsExtractor, u"Separater", QString()};
inline const Setting<bool> DoubleQuote{SettingsKey::NewsExtractor, u"Dblquort", false};
} // namespace newsExtractor

// Every entry above, for code that walks the whole table. The main window's own values
// (placement, size, toolbar) are in main/mainwindowsettings.h.
inline auto all() {
    return std::tie(
        DefaultDir, Flags, SameNameAction, AsNumericChar, DeleteAfterPerform, DeleteExtension,
        ConvertExtension, DeleteCharCount, SortType, FileListColumn, DirListColumn, ShowToolBar,
        VSplitter, HSplitter, CodePage, HomePage, Language, HTMLOutputType, HTMLLinkPathType,
        HTMLPreviewSize, HTMLLinkFile, ExtractLogColumn, ExtractLogTop, ExtractLogLeft,
        ExtractLogHeight, ExtractLogWidth, SelectNextAfterMove, NumberKeyMove, PreviewFit,
        DeleteToTrash, ZoomLock, ClassFolder, ClassOrder, thumbnail::Title, thumbnail::TextAlign,
        thumbnail::ImageWidth, thumbnail::ImageHeight, thumbnail::ImagePerLine, thumbnail::BGColor,
        thumbnail::FontFace, thumbnail::FontSize, thumbnail::FontColor, thumbnail::FontStyleBold,
        thumbnail::FontStyleItalic, thumbnail::FontStyleUnderline, thumbnail::FontStyleStrikeOut,
        thumbnail::JPEGQuality, thumbnail::FilterIndex, newsExtractor::OutDir,
        newsExtractor::FromDir, newsExtractor::FileName, newsExtractor::Separator,
        newsExtractor::DoubleQuote, PrefetchAhead);
}

} // namespace settings

} // namespace velmora
