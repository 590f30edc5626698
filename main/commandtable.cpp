/*
 * Builds every command of the main window from one table: each row names an action's member, its
 * captions, shortcut, toolbar image, a handler that calls into TFormMain and an enable rule.
 * createActions turns the rows into QActions stored in this object's members, and createMenus and
 * createToolBar then place those same actions, so the constructor must run them in that order.
 * Later, applyEnableRules turns a CommandState into enabled flags for every action whose rule is
 * not Always and for the Import and Export submenus. Captions carry '&' mnemonics, which
 * shownCaption strips for tool tips.
 */
#include "main/commandtable.h"

#include "core/mainsettings.h"
#include "main/filelistcontroller.h"
#include "main/formmain.h"
#include "main/movecontroller.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace velmora {

namespace {

// Captions, hints and menu titles in the windows' language.
QString translated(const char *text) {
    // An empty text (the "" hints) gives an empty string instead of a translation lookup; texts
    // with no translation, such as "&Readme.txt", come back from QCoreApplication::translate
    // unchanged.
    return *text ? QCoreApplication::translate("CommandTable", text) : QString();
}

// The toolbar's image list, by the image index each command is given in createActions().
QIcon toolBarImage(QStyle *style, int index) {
    // Each entry's position is the image index a command gives in createActions; entries 9 to 12
    // are placeholders never handed to the style, because those indices are drawn by hand below.
    static const QStyle::StandardPixmap kPixmaps[] = {
        QStyle::SP_FileIcon,               // 0 select file
        QStyle::SP_DirOpenIcon,            // 1 select folder
        QStyle::SP_DialogDiscardButton,    // 2 remove from list
        QStyle::SP_FileDialogDetailedView, // 3 file-name batch
        QStyle::SP_FileDialogNewFolder,    // 4 classify by name
        QStyle::SP_FileDialogListView,     // 5 renumber
        QStyle::SP_DirLinkIcon,            // 6 copy folder tree
        QStyle::SP_FileDialogContentsView, // 7 folder index HTML
        QStyle::SP_DriveNetIcon,           // 8 News Extractor
        QStyle::SP_CustomBase,             // 9-12 sorts: drawn below
        QStyle::SP_CustomBase,
        QStyle::SP_CustomBase,
        QStyle::SP_CustomBase,
        QStyle::SP_FileDialogInfoView, // 13 options
        QStyle::SP_DriveHDIcon,        // 14 shell extension settings
        QStyle::SP_DialogHelpButton,   // 15 help contents
        QStyle::SP_DesktopIcon,        // 16 thumbnail catalog
    };
    // Indices outside 0 to 16 give a null icon; createActions passes only indices that are 0 or
    // more.
    if (index < 0 || index > 16)
        return {};
    if (index >= 9 && index <= 12) {
        // Sort buttons: a letter over a small ascending bar chart.
        static const char kLetters[] = {'N', 'S', 'D', 'F'};
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setPen(QColor(40, 70, 140));
        // Three bars one pixel wide, two apart, all ending at y 14: i 0 gives x 9 from y 10 with
        // height 4, i 1 x 11 from y 6 with height 8, i 2 x 13 from y 2 with height 12.
        for (int i = 0; i < 3; ++i)
            p.fillRect(9 + i * 2, 14 - (i + 1) * 4, 1, (i + 1) * 4, QColor(40, 70, 140));
        QFont font = p.font();
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        // The letter is centred in the left 9 pixels, clear of the bars that start at x 9.
        p.drawText(QRect(0, 0, 9, 16), Qt::AlignCenter, QString(QLatin1Char(kLetters[index - 9])));
        return QIcon(pixmap);
    }
    return style->standardIcon(kPixmaps[index]);
}

// One command: its action's member, name and texts, its shortcut and toolbar image, what it
// does (called on the window) and when it can be used.
struct ActionDef {
    // The member of CommandTable that receives the new action; createActions assigns through it,
    // so each row fills one distinct member.
    QAction *CommandTable::*member;
    const char *name;
    const char *caption;
    const char *hint; // long part; empty: none
    QKeySequence shortcut;
    // An index into toolBarImage's list; -1 means the command has no icon and no "imageIndex"
    // property.
    int image;
    void (*handler)(TFormMain &window);
    // Checked against the current state by applyEnableRules; Always leaves the action's enabled
    // flag as it is.
    EnableRule enable;
};

} // namespace

CommandTable::CommandTable(TFormMain *window) {
    // Actions come first: the menus and the toolbar read the action members that createActions
    // fills.
    createActions(window);
    createMenus(window);
    createToolBar(window);
}

// Examples traced: "ファイル(&F)" gives "ファイル", "&File" gives "File", and "A&&B" gives "A&B"; a lone
// '&' at the very end stays, since nothing follows it to keep.
QString CommandTable::shownCaption(const QString &caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        // "ファイル(&F)": the key in brackets after a caption of other letters goes whole.
        if (c == u'(' && i + 3 < caption.size() && caption.at(i + 1) == u'&' &&
            caption.at(i + 2) != u'&' && caption.at(i + 3) == u')') {
            // This lands on the ')', and the loop's own step moves past it, so all four characters
            // are dropped.
            i += 3;
            continue;
        }
        // "&File": the mark goes; "&&" is a shown "&".
        if (c == u'&' && i + 1 < caption.size())
            ++i;
        shown += caption.at(i);
    }
    return shown;
}

// Every rule but Always needs an idle window, and the stricter rules add items, a selection or a
// chosen class on top; a value outside the enum falls through to false.
bool CommandTable::allows(EnableRule rule, const CommandState &state) {
    switch (rule) {
    case EnableRule::Always:
        return true;
    case EnableRule::Idle:
        return state.idle;
    case EnableRule::NeedsItems:
        return state.idle && state.items;
    case EnableRule::NeedsSelection:
        return state.idle && state.selection;
    case EnableRule::NeedsSelectionAndClass:
        return state.idle && state.selection && state.classChosen;
    }
    return false;
}

void CommandTable::applyEnableRules(const CommandState &state) {
    // Pairs are in table order; each QAction appears once, so one call sets each action once.
    for (const auto &[action, rule] : std::as_const(m_rules))
        if (rule != EnableRule::Always) // never touched: a batch leaves them as they are
            action->setEnabled(allows(rule, state));
    // The submenus have no table row of their own, so they follow the rules of their contents:
    // Import as Idle, Export as NeedsSelection.
    MnImport->setEnabled(allows(EnableRule::Idle, state));
    MnExport->setEnabled(allows(EnableRule::NeedsSelection, state));
}

void CommandTable::showSortType(int type) {
    // The order matches the sort indices 0 to 3 (name, size, date, folder); an out-of-range type
    // changes nothing, and the exclusive group unchecks the other three.
    QAction *const kSorts[] = {AcSortName, AcSortSize, AcSortDate, AcSortFolder};
    if (type >= 0 && type < 4)
        kSorts[type]->setChecked(true);
}

void CommandTable::createActions(TFormMain *window) {
    // Built once, as a static; its order is the order of the actions in m_rules. Captions and
    // hints wrapped in QT_TRANSLATE_NOOP are only marked for extraction here and are translated at
    // run time by translated(). Removing from the list takes Shift+Delete, while Delete alone
    // deletes the file itself.
    static const ActionDef kActions[] = {
        {&CommandTable::AcSelectFile,
         "AcSelectFile",
         QT_TRANSLATE_NOOP("CommandTable", "ファイルの選択(&F)"),
         QT_TRANSLATE_NOOP("CommandTable", "ファイルを選択してリストに加えます"),
         {},
         0,
         [](TFormMain &w) { w.fileList().chooseFiles(); },
         EnableRule::Idle},
        {&CommandTable::AcSelectFolder,
         "AcSelectFolder",
         QT_TRANSLATE_NOOP("CommandTable", "フォルダの選択(&O)"),
         "",
         {},
         1,
         [](TFormMain &w) { w.fileList().chooseFolder(); },
         EnableRule::Idle},
        {&CommandTable::AcDelete, "AcDelete",
         QT_TRANSLATE_NOOP("CommandTable", "リストから削除(&R)"),
         QT_TRANSLATE_NOOP("CommandTable", "リストからファイルを削除します"),
         QKeySequence(Qt::SHIFT | Qt::Key_Delete), 2,
         [](TFormMain &w) { w.fileList().removeSelected(); }, EnableRule::NeedsSelection},
        {&CommandTable::AcSelectAll, "AcSelectAll",
         QT_TRANSLATE_NOOP("CommandTable", "すべて選択(&A)"),
         QT_TRANSLATE_NOOP("CommandTable", "リストにあるファイルをすべて選択します"),
         QKeySequence(Qt::CTRL | Qt::Key_A), -1, [](TFormMain &w) { w.fileList().selectAll(); },
         EnableRule::NeedsItems},
        {&CommandTable::AcRename, "AcRename", QT_TRANSLATE_NOOP("CommandTable", "名前の変更(&N)"),
         QT_TRANSLATE_NOOP("CommandTable", "ファイル名を変更します"), QKeySequence(Qt::Key_F2), -1,
         [](TFormMain &w) { w.moves().startRename(); }, EnableRule::NeedsSelection},
        {&CommandTable::AcDeleteFile, "AcDeleteFile",
         QT_TRANSLATE_NOOP("CommandTable", "ファイルを削除(&D)"),
         QT_TRANSLATE_NOOP("CommandTable", "ファイルを削除します"), QKeySequence(Qt::Key_Delete),
         -1, [](TFormMain &w) { w.moves().deleteFiles(); }, EnableRule::NeedsSelection},
        {&CommandTable::AcCRC,
         "AcCRC",
         QT_TRANSLATE_NOOP("CommandTable", "CRC計算(&C)"),
         QT_TRANSLATE_NOOP("CommandTable", "16bitのCRCを表示します"),
         {},
         -1,
         [](TFormMain &w) { w.AcCRCExecute(); },
         EnableRule::NeedsSelection},
        {&CommandTable::AcImportCSV,
         "AcImportCSV",
         QT_TRANSLATE_NOOP("CommandTable", "CSVリスト(&C)"),
         QT_TRANSLATE_NOOP("CommandTable", "CSVファイルからリストをインポートします"),
         {},
         -1,
         [](TFormMain &w) { w.AcImportCSVExecute(); },
         EnableRule::Idle},
        {&CommandTable::AcImportCRC,
         "AcImportCRC",
         QT_TRANSLATE_NOOP("CommandTable", "CRCリスト(&R)"),
         QT_TRANSLATE_NOOP("CommandTable", "CRCファイルからリストをインポートします"),
         {},
         -1,
         [](TFormMain &w) { w.AcImportCRCExecute(); },
         EnableRule::Idle},
        {&CommandTable::AcExportCSV,
         "AcExportCSV",
         QT_TRANSLATE_NOOP("CommandTable", "CSVリスト(&C)"),
         QT_TRANSLATE_NOOP("CommandTable", "CSVファイルを作成します"),
         {},
         -1,
         [](TFormMain &w) { w.AcExportCSVExecute(); },
         EnableRule::NeedsSelection},
        {&CommandTable::AcExportCRC,
         "AcExportCRC",
         QT_TRANSLATE_NOOP("CommandTable", "CRCリスト(&R)"),
         QT_TRANSLATE_NOOP("CommandTable", "CRCファイルを作成します"),
         {},
         -1,
         [](TFormMain &w) { w.AcExportCRCExecute(); },
         EnableRule::NeedsSelection},
        {&CommandTable::AcExit,
         "AcExit",
         QT_TRANSLATE_NOOP("CommandTable", "終了(&X)"),
         QT_TRANSLATE_NOOP("CommandTable", "Velmoraを終了します"),
         {},
         -1,
         [](TFormMain &w) { w.close(); },
         EnableRule::Always},
        {&CommandTable::AcSortName,
         "AcSortName",
         QT_TRANSLATE_NOOP("CommandTable", "ファイル名順(&N)"),
         QT_TRANSLATE_NOOP("CommandTable", "ファイル名順に並べ替えます"),
         {},
         9,
         [](TFormMain &w) { w.fileList().setSortType(SortByName); },
         EnableRule::Always},
        {&CommandTable::AcSortSize,
         "AcSortSize",
         QT_TRANSLATE_NOOP("CommandTable", "サイズ順(&S)"),
         QT_TRANSLATE_NOOP("CommandTable", "ファイルのサイズ順に並べ替えます"),
         {},
         10,
         [](TFormMain &w) { w.fileList().setSortType(SortBySize); },
         EnableRule::Always},
        {&CommandTable::AcSortDate,
         "AcSortDate",
         QT_TRANSLATE_NOOP("CommandTable", "日付順(&D)"),
         QT_TRANSLATE_NOOP("CommandTable", "ファイルの日付順に表示します"),
         {},
         11,
         [](TFormMain &w) { w.fileList().setSortType(SortByDate); },
         EnableRule::Always},
        {&CommandTable::AcSortFolder,
         "AcSortFolder",
         QT_TRANSLATE_NOOP("CommandTable", "フォルダ順(&F)"),
         QT_TRANSLATE_NOOP("CommandTable", "ファイルのフォルダ順に表示します"),
         {},
         12,
         [](TFormMain &w) { w.fileList().setSortType(SortByFolder); },
         EnableRule::Always},
        {&CommandTable::AcToolBar,
         "AcToolBar",
         QT_TRANSLATE_NOOP("CommandTable", "ツールバー(&T)"),
         "",
         {},
         -1,
         [](TFormMain &w) { w.AcToolBarExecute(); },
         EnableRule::Always},
        {&CommandTable::AcToolBarCustomize,
         "AcToolBarCustomize",
         QT_TRANSLATE_NOOP("CommandTable", "ツールバーのカスタマイズ(&C)"),
         QT_TRANSLATE_NOOP("CommandTable", "ツールバーに表示するボタンを選択できます"),
         {},
         -1,
         [](TFormMain &w) { w.AcToolBarCustomizeExecute(); },
         EnableRule::Always},
        {&CommandTable::AcToolFileName,
         "AcToolFileName",
         QT_TRANSLATE_NOOP("CommandTable", "ファイル名の一括処理(&T)"),
         QT_TRANSLATE_NOOP("CommandTable", "ファイル名に一括処理を施します"),
         {},
         3,
         [](TFormMain &w) { w.AcToolFileNameExecute(); },
         EnableRule::NeedsSelection},
        {&CommandTable::AcToolAutoClass,
         "AcToolAutoClass",
         QT_TRANSLATE_NOOP("CommandTable", "ファイル名による自動分類(&S)"),
         QT_TRANSLATE_NOOP("CommandTable", "ファイル名により、自動的にファイルを分離します"),
         {},
         4,
         [](TFormMain &w) { w.AcToolAutoClassExecute(); },
         EnableRule::NeedsSelection},
        {&CommandTable::AcRenumber,
         "AcRenumber",
         QT_TRANSLATE_NOOP("CommandTable", "ファイル名のリナンバリング(&R)"),
         QT_TRANSLATE_NOOP("CommandTable", "ファイル名のリナンバリングを行います"),
         {},
         5,
         [](TFormMain &w) { w.AcRenumberExecute(); },
         EnableRule::NeedsSelection},
        {&CommandTable::AcGenerateThumbnail,
         "AcGenerateThumbnail",
         QT_TRANSLATE_NOOP("CommandTable", "サムネイル画像の生成(&B)"),
         QT_TRANSLATE_NOOP("CommandTable", "選択した画像の縮小して一覧画像を作成します"),
         {},
         16,
         [](TFormMain &w) { w.AcGenerateThumbnailExecute(); },
         EnableRule::NeedsSelection},
        {&CommandTable::AcExportHTML,
         "AcExportHTML",
         QT_TRANSLATE_NOOP("CommandTable", "イメージリストのHTML出力(&P)"),
         QT_TRANSLATE_NOOP("CommandTable", "選択した画像を表示するためのHTMLを生成します"),
         {},
         -1,
         [](TFormMain &w) { w.AcExportHTMLExecute(); },
         EnableRule::NeedsSelection},
        {&CommandTable::AcCopyTree,
         "AcCopyTree",
         QT_TRANSLATE_NOOP("CommandTable", "フォルダ構造のコピー(&C)"),
         QT_TRANSLATE_NOOP("CommandTable", "ファイルをコピーせず、フォルダ構造のみをコピーします"),
         {},
         6,
         [](TFormMain &w) { w.AcCopyTreeExecute(); },
         EnableRule::Idle},
        {&CommandTable::AcIndexHTML,
         "AcIndexHTML",
         QT_TRANSLATE_NOOP("CommandTable", "フォルダのインデックスHTML作成(&I)"),
         QT_TRANSLATE_NOOP("CommandTable", "フォルダ内の画像を一覧表示するHTMLを生成します"),
         {},
         7,
         [](TFormMain &w) { w.AcIndexHTMLExecute(); },
         EnableRule::Idle},
        {&CommandTable::AcNewsExtractor,
         "AcNewsExtractor",
         QT_TRANSLATE_NOOP("CommandTable", "News Extractor支援(&N)"),
         QT_TRANSLATE_NOOP("CommandTable", "News Extractorの分割UUEncodeファイル復元を支援します"),
         {},
         8,
         [](TFormMain &w) { w.AcNewsExtractorExecute(); },
         EnableRule::Idle},
        {&CommandTable::AcDeleteAfterPerform,
         "AcDeleteAfterPerform",
         QT_TRANSLATE_NOOP("CommandTable", "一括処理後、リストから削除(&A)"),
         QT_TRANSLATE_NOOP("CommandTable", "一括処理を行ったファイルをリストから削除します"),
         {},
         -1,
         [](TFormMain &w) { w.AcDeleteAfterPerformExecute(); },
         EnableRule::Idle},
        {&CommandTable::AcCOMOption,
         "AcCOMOption",
         QT_TRANSLATE_NOOP("CommandTable", "シェル拡張の設定(&H)"),
         QT_TRANSLATE_NOOP("CommandTable", "シェル拡張機能の設定を行います"),
         {},
         14,
         [](TFormMain &w) { w.AcCOMOptionExecute(); },
         EnableRule::Idle},
        {&CommandTable::AcOption,
         "AcOption",
         QT_TRANSLATE_NOOP("CommandTable", "オプション(&O)"),
         QT_TRANSLATE_NOOP("CommandTable", "Velmoraの動作に関する設定を行います"),
         {},
         13,
         [](TFormMain &w) { w.AcOptionExecute(); },
         EnableRule::Idle},
        {&CommandTable::AcContents,
         "AcContents",
         QT_TRANSLATE_NOOP("CommandTable", "目次(&C)"),
         QT_TRANSLATE_NOOP("CommandTable", "ヘルプファイルを表示します"),
         {},
         15,
         [](TFormMain &w) { w.AcContentsExecute(); },
         EnableRule::Always},
        {&CommandTable::AcKeyword,
         "AcKeyword",
         QT_TRANSLATE_NOOP("CommandTable", "キーワード(&K)"),
         QT_TRANSLATE_NOOP("CommandTable", "ヘルプからキーワードを検索します"),
         {},
         -1,
         [](TFormMain &w) { w.AcKeywordExecute(); },
         EnableRule::Always},
        {&CommandTable::AcHomePage,
         "AcHomePage",
         QT_TRANSLATE_NOOP("CommandTable", "ホームページ(&H)"),
         QT_TRANSLATE_NOOP("CommandTable", "このプログラムの最新版を入手できます"),
         {},
         -1,
         [](TFormMain &w) { w.AcHomePageExecute(); },
         EnableRule::Always},
        {&CommandTable::AcReadme,
         "AcReadme",
         "&Readme.txt",
         QT_TRANSLATE_NOOP("CommandTable", "はじめにお読みください"),
         {},
         -1,
         [](TFormMain &w) { w.AcReadmeExecute(); },
         EnableRule::Always},
        {&CommandTable::AcAbout,
         "AcAbout",
         "&About...",
         QT_TRANSLATE_NOOP("CommandTable", "Velmoraについて"),
         {},
         -1,
         [](TFormMain &w) { w.AcAboutExecute(); },
         EnableRule::Always},
        {&CommandTable::AcPreviewFit, "AcPreviewFit",
         QT_TRANSLATE_NOOP("CommandTable", "ウィンドウに合わせて表示(&W)"),
         QT_TRANSLATE_NOOP("CommandTable", "画像全体がプレビューに収まるように縮小して表示します"),
         QKeySequence(Qt::CTRL | Qt::Key_0), -1, [](TFormMain &w) { w.AcPreviewFitExecute(); },
         EnableRule::Always},
        // No toolbar image: the stored toolbar layout has one byte per button, and a button
        // more would make every stored layout unreadable.
        {&CommandTable::AcUndo, "AcUndo", QT_TRANSLATE_NOOP("CommandTable", "元に戻す(&U)"),
         QT_TRANSLATE_NOOP("CommandTable", "直前の移動を元に戻します"),
         QKeySequence(Qt::CTRL | Qt::Key_Z), -1, [](TFormMain &w) { w.moves().undoLastBatch(); },
         EnableRule::Idle},
        {&CommandTable::AcPreviewZoom, "AcPreviewZoom",
         QT_TRANSLATE_NOOP("CommandTable", "等倍表示の切り替え(&Z)"),
         QT_TRANSLATE_NOOP("CommandTable", "ウィンドウに合わせた表示と等倍表示を切り替えます"),
         QKeySequence(Qt::Key_Z), -1, [](TFormMain &w) { w.AcPreviewZoomExecute(); },
         EnableRule::Always},
        {&CommandTable::AcZoomLock,
         "AcZoomLock",
         QT_TRANSLATE_NOOP("CommandTable", "拡大率と位置を保持(&P)"),
         QT_TRANSLATE_NOOP("CommandTable", "次の画像も同じ拡大率と位置で表示します"),
         {},
         -1,
         [](TFormMain &w) { w.AcZoomLockExecute(); },
         EnableRule::Always},
    };
    for (const ActionDef &def : kActions) {
        auto *action = new QAction(translated(def.caption), window);
        action->setObjectName(QString::fromLatin1(def.name));
        // Every hint has two parts, "short|long": the caption is the tool tip, the long part
        // goes to status panel 1 through ShowHint.
        const QString longHint = translated(def.hint);
        // The tool tip is the caption without its mnemonic, e.g. "ファイルの選択(&F)" shows as "ファイルの選択".
        action->setToolTip(shownCaption(action->text()));
        action->setStatusTip(longHint);
        // The stored short part is the raw caption, with its '&' mark still in it.
        action->setProperty("hint", action->text() + QLatin1Char('|') + longHint);
        if (!def.shortcut.isEmpty())
            action->setShortcut(def.shortcut);
        if (def.image >= 0) {
            action->setIcon(toolBarImage(window->style(), def.image));
            action->setProperty("imageIndex", def.image);
        }
        // The action is stored before the menus and the toolbar are built, which read it through
        // this member.
        this->*def.member = action;
        // Added to the window, the action's shortcut works while the window is active, whether or
        // not a menu or the toolbar shows it.
        window->addAction(action);
        // The handler pointer is copied into the slot, and the window as context ends the
        // connection when the window is destroyed.
        QObject::connect(action, &QAction::triggered, window,
                         [window, handler = def.handler] { handler(*window); });
        m_rules.append({action, def.enable});
    }
    // Exclusive: checking one sort action unchecks the others, which showSortType relies on.
    m_sortGroup = new QActionGroup(window);
    m_sortGroup->setExclusive(true);
    for (QAction *a : {AcSortName, AcSortSize, AcSortDate, AcSortFolder}) {
        a->setCheckable(true);
        m_sortGroup->addAction(a);
    }
    // The name sort starts checked and the toolbar starts shown; the other checkable actions start
    // unchecked.
    AcSortName->setChecked(true);
    AcToolBar->setCheckable(true);
    AcToolBar->setChecked(true);
    AcDeleteAfterPerform->setCheckable(true);
    AcPreviewFit->setCheckable(true);
    AcZoomLock->setCheckable(true);
}

void CommandTable::createMenus(QMainWindow *window) {
    QMenuBar *bar = window->menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *file = bar->addMenu(QCoreApplication::translate("CommandTable", "ファイル(&F)"));
    file->setObjectName(QStringLiteral("MnFile"));
    file->addActions({AcSelectFile, AcSelectFolder});
    file->addSeparator();
    // Undo also appears in PmFileList; it is the same QAction, so its enabled state and shortcut
    // are shared between both menus.
    file->addAction(AcUndo);
    file->addSeparator();
    file->addActions({AcDelete, AcSelectAll});
    file->addSeparator();
    file->addActions({AcRename, AcDeleteFile, AcCRC});
    file->addSeparator();
    // MnImport and MnExport are kept as members because applyEnableRules enables them directly.
    MnImport = file->addMenu(QCoreApplication::translate("CommandTable", "インポート(&I)"));
    MnImport->setObjectName(QStringLiteral("MnImport"));
    MnImport->addActions({AcImportCSV, AcImportCRC});
    MnExport = file->addMenu(QCoreApplication::translate("CommandTable", "エクスポート(&E)"));
    MnExport->setObjectName(QStringLiteral("MnExport"));
    MnExport->addActions({AcExportCSV, AcExportCRC});
    file->addSeparator();
    file->addAction(AcExit);

    QMenu *tools = bar->addMenu(QCoreApplication::translate("CommandTable", "ツール(&T)"));
    tools->setObjectName(QStringLiteral("MnTool"));
    tools->addActions(
        {AcToolFileName, AcToolAutoClass, AcRenumber, AcGenerateThumbnail, AcExportHTML});
    tools->addSeparator();
    tools->addActions({AcCopyTree, AcIndexHTML, AcNewsExtractor});
    tools->addSeparator();
    tools->addActions({AcDeleteAfterPerform, AcCOMOption, AcOption});

    QMenu *view = bar->addMenu(QCoreApplication::translate("CommandTable", "表示(&V)"));
    view->setObjectName(QStringLiteral("MnView"));
    view->addActions({AcSortName, AcSortSize, AcSortDate, AcSortFolder});
    view->addSeparator();
    view->addActions({AcPreviewFit, AcPreviewZoom, AcZoomLock});
    view->addSeparator();
    view->addActions({AcToolBar, AcToolBarCustomize});

    QMenu *help = bar->addMenu(QCoreApplication::translate("CommandTable", "ヘルプ(&H)"));
    help->setObjectName(QStringLiteral("MnHelp"));
    help->addActions({AcContents, AcKeyword});
    help->addSeparator();
    help->addActions({AcHomePage, AcReadme});
    help->addSeparator();
    help->addAction(AcAbout);

    // PmFileList is created here but shown from elsewhere; PmMove starts empty here.
    PmFileList = new QMenu(window);
    PmFileList->setObjectName(QStringLiteral("PmFileList"));
    PmFileList->addAction(AcDelete);
    PmFileList->addSeparator();
    PmMove = PmFileList->addMenu(QCoreApplication::translate("CommandTable", "移動(&M)"));
    PmMove->setObjectName(QStringLiteral("PmMove"));
    PmFileList->addActions({AcDeleteFile, AcRename, AcCRC});
    PmFileList->addSeparator();
    PmFileList->addAction(AcUndo);
}

void CommandTable::createToolBar(QMainWindow *window) {
    ToolBar1 = new QToolBar(window);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    // A right click on the toolbar shows PmToolBar, whose only entry is AcToolBarCustomize.
    ToolBar1->setContextMenuPolicy(Qt::CustomContextMenu);
    window->addToolBar(Qt::TopToolBarArea, ToolBar1);
    PmToolBar = new QMenu(window);
    PmToolBar->setObjectName(QStringLiteral("PmToolBar"));
    PmToolBar->addAction(AcToolBarCustomize);
    QObject::connect(ToolBar1, &QWidget::customContextMenuRequested, ToolBar1,
                     [menu = PmToolBar, bar = ToolBar1](const QPoint &pos) {
                         menu->popup(bar->mapToGlobal(pos));
                     });

    struct ButtonDef {
        const char *name;
        QAction *action; // null: separator
    };
    // 21 entries: 17 buttons and 4 separators, a null action marking each separator.
    const ButtonDef kButtons[kToolBarButtonCount] = {
        {"BtnSelectFile", AcSelectFile},
        {"BtnSelectFolder", AcSelectFolder},
        {"BtnDelete", AcDelete},
        {"", nullptr},
        {"BtnToolFilename", AcToolFileName},
        {"BtnToolAutoClass", AcToolAutoClass},
        {"BtnRenumber", AcRenumber},
        {"BtnGenerateThumbnail", AcGenerateThumbnail},
        {"", nullptr},
        {"BtnCopyTree", AcCopyTree},
        {"BtnIndexHTML", AcIndexHTML},
        {"BtnNewsExtractor", AcNewsExtractor},
        {"", nullptr},
        {"BtnSortFileName", AcSortName},
        {"BtnSortSize", AcSortSize},
        {"BtnSortDate", AcSortDate},
        {"BtnSortFolder", AcSortFolder},
        {"", nullptr},
        {"BtnOption", AcOption},
        {"BtnCOMOption", AcCOMOption},
        {"BtnHelp", AcContents},
    };
    // Three lists are filled in step: toolBarItems holds every toolbar item in order, separators
    // included; toolBarButtons holds only the buttons; and buttonItems holds the toolbar item of
    // each button, so the same index in toolBarButtons and buttonItems names the same button.
    for (const ButtonDef &def : kButtons) {
        if (!def.action) {
            toolBarItems << ToolBar1->addSeparator();
            continue;
        }
        auto *button = new QToolButton(ToolBar1);
        button->setObjectName(QString::fromLatin1(def.name));
        // The button takes its icon, text and tool tip from the action and triggers it, so it is
        // enabled and checked exactly as the action is.
        button->setDefaultAction(def.action);
        button->setAutoRaise(true);
        toolBarButtons << button;
        toolBarItems << ToolBar1->addWidget(button);
        // The item just added by addWidget, taken from the end of toolBarItems.
        buttonItems << toolBarItems.last();
    }
}

} // namespace velmora
