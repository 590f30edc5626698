#include "main/formmain.h"

#include "main/commandtable.h"

#include "components/dropdst.h"
#include "components/shbrowseforfolderex.h"
#include "components/statusprogressbar.h"
#include "components/textroom.h"
#include "core/environment.h"
#include "core/settingstore.h"
#include "haldex/ihaldexserver.h"
#include "main/classpanel.h"
#include "main/fileinfo.h"
#include "main/filelistcontroller.h"
#include "main/filelistmodel.h"
#include "main/filenamedelegate.h"
#include "main/loadimage.h"
#include "main/movecontroller.h"
#include "main/picturefiledialog.h"
#include "main/previewpane.h"
#include "main/statuspaneltext.h"
#include "main/windowplacement.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "platform/haldexbinding.h"
#include "platform/installpaths.h"
#include "platform/registry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace velmora {

namespace {

// The manual's page (its anchor in index.html) of each window's help topic.
QString helpPageOfTopic(int topic) {
    switch (topic) {
    case 1:
        return QStringLiteral("list");
    case 9:
        return QStringLiteral("classes");
    case 14:
        return QStringLiteral("names");
    case 15:
    case 23:
        return QStringLiteral("output");
    case 16:
        return QStringLiteral("newsextractor");
    case 20:
    case 21:
    case 22:
        return QStringLiteral("options");
    case 26:
        return QStringLiteral("lists");
    default:
        return QString();
    }
}

// F1 reaches the window that has the focus, modal dialogs included.
class HelpKey final : public QObject {
public:
    HelpKey(QObject *parent, std::function<void(const QWidget *)> showHelp)
        : QObject(parent), m_showHelp(std::move(showHelp)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1 ||
            static_cast<QKeyEvent *>(event)->modifiers() != Qt::NoModifier ||
            !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        m_showHelp(static_cast<QWidget *>(watched));
        return true;
    }

private:
    std::function<void(const QWidget *)> m_showHelp;
};

} // namespace

TFormMain *FormMain = nullptr;

namespace {

// By the path's bytes, so a list file whose name is not UTF-8 is still found.
bool isExistingFile(FileOps &ops, const QString &path) {
    const FileStat st = ops.stat(path);
    return st.exists && !st.isDir;
}

} // namespace

TFormMain::TFormMain(Environment &env, QWidget *parent) : TFormMain(nullptr, env, parent) {}

TFormMain::TFormMain(Registry &store, Environment &env, QWidget *parent)
    : TFormMain(&store, env, parent) {}

TFormMain::TFormMain(Registry *store, Environment &env, QWidget *parent)
    : QMainWindow(parent), m_ownStore(store ? nullptr : std::make_unique<Registry>()),
      m_store(store ? *store : *m_ownStore), m_env(env), m_server(env.imageComponent()) {
    setObjectName(QStringLiteral("FormMain"));
    setProperty("helpTopic", 1);
    setWindowTitle(tr("画像整理ユーティリティ Velmora"));
    // The table connects each command to its handler.
    m_commands = std::make_unique<CommandTable>(this);
    createLayout();
    createStatusBar();
    m_moves = new MoveController({this, m_fileList, m_classes, BtnMove, m_commands.get(),
                                  &m_settings, StatusProgressBar1, m_panel1Text, &m_env},
                                 this);
    connect(m_moves, &MoveController::controlsChanged, this, &TFormMain::UpdateControls);
    m_fileList->setKeyHandler([this](int key) { return m_moves->keyDown(key); });
    qApp->installEventFilter(
        new HelpKey(this, [this](const QWidget *focus) { showHelpFor(focus); }));
    resize(589, 363 + 80); // a 589 x 363 client area plus menu, toolbar and status bar

    DropDst1 = new TDropDst(this);
    DropDst1->setObjectName(QStringLiteral("DropDst1"));
    DropDst1->SetTarget(htForm);
    DropDst1->SetControl(this);
    connect(DropDst1, &TDropDst::OnFileDrop, m_fileList,
            [this](const QStringList &files) { m_fileList->dropFiles(files); });
    SelectDir = new TSHBrowseForFolderEx(this);
    SelectDir->setObjectName(QStringLiteral("SelectDir"));
    m_fileList->setFolderBrowser(SelectDir);

    // The component's formats are the program's picture formats and fill the file dialog's
    // first filter.
    const QStringList extensions = componentExtensions(m_server);
    for (const QString &ext : extensions)
        TGraphicLoader::RegisterExtension(ext.mid(1));
    m_fileList->setPictureFilter(buildPictureFilter(extensions));

    FormMain = this;
    FormCreate();
}

TFormMain::~TFormMain() {
    m_preview->stopTimer();
    waitForPreviewLoads();
    FormDestroy();
    if (FormMain == this)
        FormMain = nullptr;
}

void TFormMain::createLayout() {
    HSplitter = new QSplitter(Qt::Vertical, this);
    HSplitter->setObjectName(QStringLiteral("HSplitter"));
    HSplitter->setHandleWidth(4);
    HSplitter->setChildrenCollapsible(false);

    auto *panelFileList = new QWidget(HSplitter);
    panelFileList->setObjectName(QStringLiteral("PanelFileList"));
    auto *fileRow = new QHBoxLayout(panelFileList);
    fileRow->setContentsMargins(0, 0, 0, 0);
    fileRow->setSpacing(2);
    FileList = new QTreeView(panelFileList);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setRootIsDecorated(false);
    FileList->setUniformRowHeights(true);
    FileList->setItemDelegate(new FileNameDelegate(FileList));
    FileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileList->setContextMenuPolicy(Qt::CustomContextMenu);
    FileList->setAllColumnsShowFocus(true);
    FileList->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // Delete deletes the selected files while the list has the focus; in the rename editor
    // (and any other control) it stays the key that deletes a character.
    m_commands->AcDeleteFile->setShortcutContext(Qt::WidgetShortcut);
    FileList->addAction(m_commands->AcDeleteFile);
    m_fileList = new FileListController(FileList, m_settings, m_env, this);
    m_model = m_fileList->model();
    connect(m_fileList, &FileListController::controlsChanged, this, &TFormMain::UpdateControls);
    connect(m_fileList, &FileListController::sortTypeShown, this,
            [this](int type) { m_commands->showSortType(type); });
    connect(m_fileList, &FileListController::closeRequested, this,
            [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); });
    connect(FileList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        m_commands->PmFileList->popup(FileList->viewport()->mapToGlobal(pos));
    });
    fileRow->addWidget(FileList, 1);

    auto *panel2 = new QWidget(panelFileList);
    panel2->setObjectName(QStringLiteral("Panel2"));
    // As wide as its widest button needs (never less than 93), so "ファイルを削除" shows whole.
    panel2->setMinimumWidth(93);
    panel2->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *buttons = new QVBoxLayout(panel2);
    buttons->setContentsMargins(4, 4, 4, 4);
    BtnMove = new QPushButton(tr("移動"), panel2);
    BtnMove->setObjectName(QStringLiteral("BtnMove"));
    BtnMove->setEnabled(false);
    BtnDeleteFile =
        new QPushButton(CommandTable::shownCaption(m_commands->AcDeleteFile->text()), panel2);
    BtnDeleteFile->setObjectName(QStringLiteral("BtnDeleteFile"));
    connect(BtnDeleteFile, &QPushButton::clicked, m_commands->AcDeleteFile, &QAction::trigger);
    connect(m_commands->AcDeleteFile, &QAction::changed, BtnDeleteFile,
            [this] { BtnDeleteFile->setEnabled(m_commands->AcDeleteFile->isEnabled()); });
    auto *spaceLabel = new QLabel(tr("[Space]:移動"), panel2);
    spaceLabel->setObjectName(QStringLiteral("LbSpaceMove"));
    buttons->addWidget(BtnMove);
    buttons->addWidget(BtnDeleteFile);
    buttons->addWidget(spaceLabel);
    buttons->addStretch(1);
    fileRow->addWidget(panel2);

    VSplitter = new QSplitter(Qt::Horizontal, HSplitter);
    VSplitter->setObjectName(QStringLiteral("VSplitter"));
    VSplitter->setHandleWidth(3);
    VSplitter->setChildrenCollapsible(false);

    m_classes = new TClassPanel(m_store, m_env.fileOps(), VSplitter);
    TargetDirList = m_classes->targetDirList();

    m_preview = new TPreviewPane(m_model, FileList->selectionModel(), m_env, VSplitter);
    connect(m_fileList, &FileListController::selectionMoved, m_preview, &TPreviewPane::restart);
    FileList->installEventFilter(m_preview); // Shift+arrows pan a zoomed picture

    VSplitter->setStretchFactor(0, 0);
    VSplitter->setStretchFactor(1, 1);
    HSplitter->setStretchFactor(0, 0);
    HSplitter->setStretchFactor(1, 1);
    setCentralWidget(HSplitter);
    setFocusProxy(FileList);
    FileList->setFocus();
}

void TFormMain::createStatusBar() {
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    m_panel0 = new QLabel(bar);
    m_panel0->setObjectName(QStringLiteral("StatusPanel0"));
    m_panel0->setFixedWidth(100);
    m_panel0->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_panel1 = new QLabel(bar);
    m_panel1->setObjectName(QStringLiteral("StatusPanel1"));
    m_panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_panel1->setMinimumWidth(50);
    bar->addWidget(m_panel0, 0);
    bar->addWidget(m_panel1, 1);
    m_panel1Text = new StatusPanelText(m_panel1);
    m_preview->setStatusPanel(m_panel1Text);
    m_fileList->setStatusPanels(m_panel0, m_panel1Text);
    StatusProgressBar1 = new TStatusProgressBar(this);
    StatusProgressBar1->setObjectName(QStringLiteral("StatusProgressBar1"));
    StatusProgressBar1->setRange(0, 100);
    StatusProgressBar1->SetStatusBar(bar);
    StatusProgressBar1->SetPanelIndex(1);
    StatusProgressBar1->hide();
}

bool TFormMain::event(QEvent *event) {
    // The long part of a hint goes to panel 1 instead of the status bar's temporary message.
    if (event->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    const bool result = QMainWindow::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
    case QEvent::WindowActivate:
        // Any of these may be the first moment the window manager's frame is known.
        finishFramePlacement(event->type() == QEvent::Resize);
        break;
    default:
        break;
    }
    return result;
}

void TFormMain::ShowHint(const QString &longHint) {
    m_panel1Text->showHint(longHint);
}

void TFormMain::UpdateControls(bool enable) {
    CommandState state;
    state.idle = enable;
    state.items = FileList->model() && FileList->model()->rowCount() > 0;
    state.selection = FileList->selectionModel() && FileList->selectionModel()->hasSelection();
    state.classChosen = !TargetDirList->selectedItems().isEmpty();
    m_commands->applyEnableRules(state);
    BtnMove->setEnabled(CommandTable::allows(EnableRule::NeedsSelectionAndClass, state));
}

// ---- batches, and the file list as the tools' commands reach it ----

void TFormMain::beginBatch() {
    m_fileList->beginBatch();
}

void TFormMain::endBatch() {
    m_fileList->endBatch();
}

void TFormMain::AddFiles(const QStringList &paths) {
    m_fileList->AddFiles(paths);
}

int TFormMain::CollectSelectedFiles(QStringList &files) {
    return m_fileList->CollectSelectedFiles(files);
}

QList<TFileInfo *> TFormMain::selectedEntries() const {
    return m_fileList->selectedEntries();
}

void TFormMain::showFileCount() {
    m_fileList->showFileCount();
}

OverwriteAsker &TFormMain::overwriteAsker() {
    return m_moves->overwriteAsker();
}

FileOps &TFormMain::fileOps() {
    return m_moves->fileOps();
}

// ---- the preview ----

void TFormMain::Timer1Timer() {
    m_preview->Timer1Timer();
}

void TFormMain::ShowImage(const QString &sourcePath, bool loaded, QImage image, int height,
                          int width) {
    m_preview->ShowImage(sourcePath, loaded, std::move(image), height, width);
}

void TFormMain::waitForPreviewLoads() {
    m_preview->waitForPreviewLoads();
}

int TFormMain::previewLoadsStarted() const {
    return m_preview->previewLoadsStarted();
}

void TFormMain::AcToolBarExecute() {
    // The action toggles its own check mark; the toolbar follows it.
    m_commands->ToolBar1->setVisible(m_commands->AcToolBar->isChecked());
}

void TFormMain::AcToolBarCustomizeExecute() {
    if (!m_programDialogs.chooseToolBarButtons)
        return;
    QList<ToolBarButtonRow> rows;
    for (QToolButton *button : m_commands->toolBarButtons) {
        QAction *action = button->defaultAction();
        const QString hint = action->property("hint").toString();
        rows.append({CommandTable::shownCaption(hint.section(QLatin1Char('|'), 0, 0)),
                     action->icon(), m_commands->buttonItems.at(rows.size())->isVisible()});
    }
    const std::optional<QList<bool>> chosen = m_programDialogs.chooseToolBarButtons(this, rows);
    if (!chosen)
        return;
    const QList<bool> &checks = *chosen;
    for (qsizetype i = 0; i < m_commands->toolBarButtons.size() && i < checks.size(); ++i)
        m_commands->buttonItems.at(i)->setVisible(checks.at(i));
}

void TFormMain::AcDeleteAfterPerformExecute() {
    m_settings.DeleteAfterPerform = !m_settings.DeleteAfterPerform;
    m_commands->AcDeleteAfterPerform->setChecked(m_settings.DeleteAfterPerform);
}

void TFormMain::AcPreviewFitExecute() {
    m_settings.PreviewFit = m_commands->AcPreviewFit->isChecked();
    applyPreviewFit();
    // The option dialog saves this switch with the other options; from the menu it is kept
    // at once, as the menu has no OK to wait for.
    if (const Result<void> saved =
            saveSetting(m_store, settings::PreviewFit, m_settings.PreviewFit);
        !saved.ok())
        QMessageBox::critical(this, QStringLiteral("Velmora"), saved.error());
}

void TFormMain::AcPreviewZoomExecute() {
    m_preview->toggleZoom();
}

void TFormMain::AcZoomLockExecute() {
    m_settings.ZoomLock = m_commands->AcZoomLock->isChecked();
    m_preview->setZoomLock(m_settings.ZoomLock);
    if (const Result<void> saved = saveSetting(m_store, settings::ZoomLock, m_settings.ZoomLock);
        !saved.ok())
        QMessageBox::critical(this, QStringLiteral("Velmora"), saved.error());
}

void TFormMain::applyPreviewFit() {
    m_commands->AcPreviewFit->setChecked(m_settings.PreviewFit);
    m_preview->setFit(m_settings.PreviewFit);
}

void TFormMain::AcCOMOptionExecute() {
    if (m_server)
        m_server->ShowSettings(this);
}

QString TFormMain::helpFolder() {
    // In the windows' language, beside the program (build folder) or in the installation's data
    // folder; a test program that has neither reads the manual's sources.
    const QString language = documentsLanguage();
    const QString shipped =
        programDocumentPath(programDirectory(), QStringLiteral("help"), language);
    if (QFileInfo::exists(shipped + QStringLiteral("/index.html")))
        return shipped;
    const QString sources = QStringLiteral(VELMORA_DOCS_DIR);
    const QString translated = sources + u'/' + language + QStringLiteral("/help");
    return !language.isEmpty() && QFileInfo::exists(translated + QStringLiteral("/index.html"))
               ? translated
               : sources + QStringLiteral("/help");
}

void TFormMain::openOrReport(const QUrl &url, const QString &what) {
    const bool opened = m_openUrl ? m_openUrl(url) : QDesktopServices::openUrl(url);
    if (opened)
        return;
    // Without a web browser (or another program for the file) nothing would appear at all.
    const QString where = url.isLocalFile()
                              ? tr("場所: ") + QDir::toNativeSeparators(url.toLocalFile())
                              : tr("アドレス: ") + url.toString();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Velmora"),
                    tr("%1を開けませんでした。\nウェブブラウザなど、開くためのアプリケーションが"
                       "見つかりません。\n\n%2")
                        .arg(what, where),
                    QMessageBox::Ok, this);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse); // so the path can be copied
    box.exec();
}

void TFormMain::showHelpFor(const QWidget *focus) {
    const auto pageOf = [](const QWidget *w) {
        const QString page = w->property("helpPage").toString();
        return page.isEmpty() && w->property("helpTopic").isValid()
                   ? helpPageOfTopic(w->property("helpTopic").toInt())
                   : page;
    };
    // The nearest widget with a page wins (an option page before its dialog), within the window
    // that has the focus; else the page shown in that window (focus on a tab bar or a button).
    QString page;
    const QWidget *w = focus;
    for (; w && page.isEmpty(); w = w->isWindow() ? nullptr : w->parentWidget())
        page = pageOf(w);
    if (page.isEmpty() && focus) {
        const QList<QWidget *> children = focus->window()->findChildren<QWidget *>();
        for (const QWidget *child : children)
            if (page.isEmpty() && child->isVisible())
                page = pageOf(child);
    }
    QUrl url = QUrl::fromLocalFile(helpFolder() + QStringLiteral("/index.html"));
    if (!page.isEmpty())
        url.setFragment(page);
    openOrReport(url, tr("ヘルプ"));
}

void TFormMain::AcContentsExecute() {
    openOrReport(QUrl::fromLocalFile(helpFolder() + QStringLiteral("/index.html")), tr("ヘルプ"));
}

void TFormMain::AcKeywordExecute() {
    openOrReport(QUrl::fromLocalFile(helpFolder() + QStringLiteral("/keywords.html")),
                 tr("ヘルプのキーワード"));
}

QString TFormMain::homePageAddress() const {
    return storedHomePage(m_store);
}

void TFormMain::AcHomePageExecute() {
    openOrReport(QUrl(homePageAddress()), tr("ホームページ"));
}

void TFormMain::AcReadmeExecute() {
    openOrReport(QUrl::fromLocalFile(programDocumentPath(
                     programDirectory(), QStringLiteral("readme.txt"), documentsLanguage())),
                 QStringLiteral("Readme.txt "));
}

void TFormMain::AcAboutExecute() {
    if (m_programDialogs.showAbout)
        m_programDialogs.showAbout(this, m_server);
}

void TFormMain::FormCreate() {
    bool toolBarStored = false;
    const QString error = loadMainWindowSettings(m_store, m_settings, &toolBarStored).error();
    m_settings.SortType = FileListController::knownSortType(m_settings.SortType);
    applySettingsToWindow();
    if (toolBarStored)
        for (int i = 0; i < kToolBarButtonCount; ++i)
            m_commands->toolBarItems.at(i)->setVisible(m_settings.ToolBar.at(i) != 0);
    if (!error.isEmpty()) {
        // A value of the wrong type: the rest of loading waits for the next start.
        QMessageBox::critical(this, QStringLiteral("Velmora"), error);
        // The classes are read all the same: every change of the class list rewrites the
        // whole stored list, so a list left unread would wipe the stored classes.
        m_classes->LoadTargetList();
        m_classes->setNumbered(m_settings.NumberKeyMove);
        // The list sorts by the type that was read, even though its mark is not set.
        m_fileList->sortList();
        return;
    }
    m_classes->LoadTargetList(); // the classes (formmain_move.cpp)
    m_classes->setNumbered(m_settings.NumberKeyMove);
    m_commands->AcDeleteAfterPerform->setChecked(m_settings.DeleteAfterPerform);
    const SortKey stored = m_settings.SortType;
    // So the stored type is applied, not taken as "already active".
    m_settings.SortType = static_cast<SortKey>(-1);
    m_fileList->setSortType(stored);
    UpdateControls(true);
}

void TFormMain::applySettingsToWindow() {
    const MainWindowSettings &s = m_settings;
    QHeaderView *header = FileList->header();
    for (int i = 0; i < s.FileListColumn.size(); ++i)
        header->resizeSection(i, s.FileListColumn.at(i));
    // Sizes and dates have one length: their columns start no narrower than their title and
    // the longest of them need (a stored width that is wider stays).
    const QString longest[] = {
        QString::number(Q_INT64_C(9999999999)),
        formatDosDateTime(toDosDateTime(QDateTime(QDate(2099, 12, 28), QTime(23, 58, 58))))};
    const int columns[] = {FileListModel::ColSize, FileListModel::ColTime};
    for (int i = 0; i < 2; ++i)
        header->resizeSection(columns[i], std::max({header->sectionSize(columns[i]),
                                                    header->sectionSizeHint(columns[i]),
                                                    cellWidthFor(FileList, longest[i])}));
    for (int i = 0; i < s.DirListColumn.size(); ++i)
        TargetDirList->setColumnWidth(i, s.DirListColumn.at(i));
    applyPreviewFit();
    m_commands->AcZoomLock->setChecked(s.ZoomLock);
    m_preview->setZoomLock(s.ZoomLock);
    m_preview->setPrefetchAhead(s.PrefetchAhead);
    m_commands->AcToolBar->setChecked(s.ShowToolBar);
    m_commands->ToolBar1->setVisible(s.ShowToolBar);
    int fileListHeight = s.HSplitter;
    int targetListWidth = s.VSplitter;
    if (s.WindowTop || s.WindowLeft || s.WindowHeight || s.WindowWidth) {
        // The stored values are the outer rectangle, frame included.
        QRect frame = frameGeometry();
        if (s.WindowTop)
            frame.moveTop(*s.WindowTop);
        if (s.WindowLeft)
            frame.moveLeft(*s.WindowLeft);
        if (s.WindowWidth)
            frame.setWidth(*s.WindowWidth);
        if (s.WindowHeight)
            frame.setHeight(*s.WindowHeight);
        placeFrame(frame, s.WindowTop || s.WindowLeft);
    } else {
        // A first start: a good share of the screen rather than the small designed size.
        const QSize designed = size();
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect frame = firstStartFrame(screen->availableGeometry(), designed);
            placeFrame(frame, true);
            if (!s.WindowState) {
                // Nothing stored yet: the lists keep their designed share of the larger window.
                fileListHeight = s.HSplitter * frame.height() / designed.height();
                targetListWidth = s.VSplitter * frame.width() / designed.width();
            }
        }
    }
    if (s.WindowState)
        setWindowState(windowState() | Qt::WindowMaximized);
    HSplitter->setSizes({fileListHeight, qMax(1, height() - fileListHeight)});
    VSplitter->setSizes({targetListWidth, qMax(1, width() - targetListWidth)});
}

void TFormMain::placeFrame(const QRect &frame, bool position) {
    if (position)
        move(frame.topLeft()); // a window's position is that of its frame
    // Until the window manager has framed the shown window its frame is unknown, and the
    // size set here is the inside: the outer size would grow by the frame at every start.
    // The size is corrected to the outer one as soon as the frame is known.
    const QSize frameExtra = frameGeometry().size() - size();
    resize(frame.size() - frameExtra);
    m_pendingFrameSize.reset();
    if (frameExtra.isNull()) {
        m_pendingFrameSize = frame.size();
        m_pendingClientSize = size();
    }
}

void TFormMain::finishFramePlacement(bool resized) {
    if (!m_pendingFrameSize || !isVisible())
        return;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return; // the normal size comes back when the window is restored
    if (size() != m_pendingClientSize) {
        // Sized by the user or the window manager meanwhile: that size stands. (Other events
        // may come before the resize that brings back the normal size of a restored window.)
        if (resized)
            m_pendingFrameSize.reset();
        return;
    }
    const QSize frameExtra = frameGeometry().size() - size();
    if (frameExtra.isNull())
        return; // not framed yet
    const QSize outer = *m_pendingFrameSize;
    m_pendingFrameSize.reset();
    resize(outer - frameExtra);
}

void TFormMain::captureWindowIntoSettings() {
    MainWindowSettings &s = m_settings;
    s.VSplitter = VSplitter->sizes().value(0, s.VSplitter);
    s.HSplitter = HSplitter->sizes().value(0, s.HSplitter);
    s.WindowState = isMaximized();
    if (!s.WindowState) {
        const QRect frame = frameGeometry();
        s.WindowTop = frame.top();
        s.WindowLeft = frame.left();
        s.WindowHeight = frame.height();
        s.WindowWidth = frame.width();
    }
    for (int i = 0; i < s.FileListColumn.size(); ++i)
        s.FileListColumn[i] = FileList->header()->sectionSize(i);
    for (int i = 0; i < s.DirListColumn.size(); ++i)
        s.DirListColumn[i] = TargetDirList->columnWidth(i);
    s.ShowToolBar = !m_commands->ToolBar1->isHidden();
    for (int i = 0; i < kToolBarButtonCount; ++i)
        s.ToolBar[i] = m_commands->toolBarItems.at(i)->isVisible() ? 1 : 0;
}

void TFormMain::closeEvent(QCloseEvent *event) {
    if (m_fileList->batchRunning()) {
        // Closing in the middle of a batch would pull the window from under it: close after.
        m_fileList->closeAfterBatch();
        event->ignore();
        return;
    }
    captureWindowIntoSettings();
    QMainWindow::closeEvent(event);
}

void TFormMain::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        // Once the window is on screen, so a window the command line opens (the list editor,
        // the News Extractor window) comes up over it rather than before it.
        QMetaObject::invokeMethod(this, &TFormMain::FormShow, Qt::QueuedConnection);
    }
}

void TFormMain::FormShow() {
    if (m_commandLine.isEmpty())
        return;
    const QStringList args = m_commandLine;
    m_commandLine.clear();
    const QString &first = args.first();
    if (first.compare(QLatin1String("/CSV"), Qt::CaseInsensitive) == 0) {
        if (args.size() > 1 && isExistingFile(m_env.fileOps(), args.at(1)))
            ImportCSVList(args.at(1));
        return;
    }
    if (first.compare(QLatin1String("/NESUPPORT"), Qt::CaseInsensitive) == 0) {
        if (args.size() > 1 && isExistingFile(m_env.fileOps(), args.at(1))) {
            ShowNewsExtractorSupport(args.at(1));
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
        return;
    }
    // Anything else: every argument is a path, all added in one batch.
    QStringList paths;
    for (const QString &arg : args)
        paths << m_fileList->ResolveLongName(arg);
    m_fileList->AddFiles(paths);
}

void TFormMain::FormDestroy() {
    if (m_destroyed)
        return;
    m_destroyed = true;
    captureWindowIntoSettings();
    if (const Result<void> saved = saveMainWindowSettings(m_store, m_settings); !saved.ok())
        QMessageBox::critical(nullptr, QStringLiteral("Velmora"), saved.error());
}

} // namespace velmora
