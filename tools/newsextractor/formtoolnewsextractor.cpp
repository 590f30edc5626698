/*
 * Runs the News Extractor support window: it loads an extract log into a NewsExtractorSession,
 * shows the session's rows in a tree list, and drives manual joins, automatic runs and deletions
 * through the session. The session owns the rows and their selected flags; takeSelection copies
 * the list's selection into the session before a command, and syncList copies rows and selection
 * back after it. While a run is going, m_running keeps the list commands disabled and turns a
 * close request into a stop request followed by a deferred accept. Window size, position and
 * column widths are read from the registry at creation and written back on destruction.
 */
#include "tools/newsextractor/formtoolnewsextractor.h"

#include "components/japaneserowdelegate.h"
#include "components/statusprogressbar.h"
#include "components/textroom.h"
#include "components/windowprompt.h"
#include "core/environment.h"
#include "core/mainsettings.h"
#include "core/progress.h"
#include "core/toolcontext.h"
#include "platform/codepage.h"
#include "platform/fileops.h"
#include "platform/registry.h"
#include "tools/newsextractor/newsextractorsettings.h"
#include "tools/newsextractor/newsextractorwindowasker.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Each list item keeps its row's id in this role of column 0, and syncList matches items to
// session rows by that id.
constexpr int kIdRole = Qt::UserRole;

// Buttons made here never become the auto default, so giving one of them focus does not make Enter
// press it.
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The window's progress bar; during the automatic run pending input is handled after the
// first row and then every few milliseconds, so BtnStop can be pressed and the window paints.
// (Handling it after every row cost more than joining a small series.) The list itself
// follows when the run ends: bringing 200,000 rows up to date after every row would make the
// run quadratic.
class TFormToolNewsExtractor::WindowProgress final : public ProgressSink {
public:
    explicit WindowProgress(TFormToolNewsExtractor *form) : m_form(form) {}
    // The bar's range is the row count the session passes in, and the throttle starts over for
    // each run.
    void begin(int maximum) override {
        m_form->ProgressBar1->setRange(0, maximum);
        m_repaint.reset();
    }
    void setPosition(int position) override { m_form->ProgressBar1->setValue(position); }
    // Clicks handled inside this call, such as BtnStop or closing the window, run in the middle of
    // the session's loop.
    void step() override {
        if (!m_repaint.due())
            return;
        QCoreApplication::processEvents();
        m_repaint.restart();
    }

private:
    // Shorter than the main window's: a click on BtnStop is seen within a frame or so, and a
    // run of small series still spends most of its time joining.
    static constexpr qint64 kEventIntervalMs = 15;
    TFormToolNewsExtractor *m_form;
    RepaintThrottle m_repaint{kEventIntervalMs};
};

// m_progress is created before buildControls makes ProgressBar1, and this is fine because
// WindowProgress only touches the bar when it is called.
TFormToolNewsExtractor::TFormToolNewsExtractor(QWidget *owner, Registry &store,
                                               const QString &logPath, UserPrompt *prompt,
                                               NewsExtractorReports *reports, FileOps &ops)
    : QDialog(owner), m_store(store), m_session(ops), m_prompt(prompt), m_reports(reports),
      m_progress(std::make_unique<WindowProgress>(this)) {
    // When no prompt or reports object is given, the window makes and owns its own, and the raw
    // pointers then point into the unique_ptr members.
    if (!m_prompt) {
        m_ownPrompt = std::make_unique<WindowPrompt>(this);
        m_prompt = m_ownPrompt.get();
    }
    if (!m_reports) {
        m_ownReports = std::make_unique<ReportWindows>();
        m_reports = m_ownReports.get();
    }
    // The controls must exist before a log can fill the list. FormCreate runs last, so the joining
    // options it sets are in place before showEvent starts the run for a given log.
    buildControls();
    if (!logPath.isEmpty())
        loadExtractLog(logPath);
    FormCreate();
}

// Column widths, size and position are saved here. A window that was never shown writes back the
// position it read rather than its unplaced x() and y().
TFormToolNewsExtractor::~TFormToolNewsExtractor() {
    ExtractLogWindowSettings settings;
    // The default settings decide how many column widths are saved.
    for (int i = 0; i < settings.columnWidths.size(); ++i)
        settings.columnWidths[i] = ExtractLog->header()->sectionSize(i);
    settings.top = m_shown ? y() : m_storedTop;
    settings.left = m_shown ? x() : m_storedLeft;
    settings.height = height();
    settings.width = width();
    // A failure is not told at this point: the window is gone and its values are only a comfort.
    (void)WriteExtractLogWindowSettings(m_store, settings);
}

// Creates every widget and connection. It runs once, from the constructor, before any stored
// setting is read.
void TFormToolNewsExtractor::buildControls() {
    setObjectName(QStringLiteral("FormToolNewsExtractor"));
    setProperty("helpTopic", 16);
    setWindowTitle(tr("NewsExtractor支援"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(560, 360);

    ExtractLog = new QTreeWidget(this);
    ExtractLog->setObjectName(QStringLiteral("ExtractLog"));
    ExtractLog->setColumnCount(5);
    ExtractLog->setHeaderLabels(
        {QStringLiteral("Subject"), tr("投稿者"), tr("ファイル名"), tr("番号"), tr("分割数")});
    ExtractLog->setRootIsDecorated(false);
    ExtractLog->setUniformRowHeights(true);
    ExtractLog->setItemDelegate(new JapaneseRowDelegate(ExtractLog));
    ExtractLog->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ExtractLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    ExtractLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ExtractLog->setContextMenuPolicy(Qt::CustomContextMenu);
    // The default widths come first; FormCreate later replaces them with the stored ones.
    const QList<int> widths = ExtractLogWindowSettings().columnWidths;
    for (int i = 0; i < widths.size(); ++i)
        ExtractLog->header()->resizeSection(i, widths.at(i));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PmCombine = PopupMenu1->addAction(tr("連結"));
    PmCombine->setObjectName(QStringLiteral("PmCombine"));
    PmDelete = PopupMenu1->addAction(tr("削除"));
    PmDelete->setObjectName(QStringLiteral("PmDelete"));

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    BtnOpen = makeButton(panel, "BtnOpen", tr("開く"));
    BtnCombine = makeButton(panel, "BtnCombine", tr("連結"));
    // Combine and Delete start disabled, and ExtractLogChange enables them according to how many
    // rows are selected.
    BtnCombine->setEnabled(false);
    BtnAutoCombine = makeButton(panel, "BtnAutoCombine", tr("自動連結"));
    BtnStop = makeButton(panel, "BtnStop", tr("中止"));
    BtnStop->setVisible(false);
    BtnDelete = makeButton(panel, "BtnDelete", tr("削除"));
    BtnDelete->setEnabled(false);
    BtnExit = makeButton(panel, "BtnExit", tr("終了"));
    FileNameType = new QComboBox(panel);
    FileNameType->setObjectName(QStringLiteral("FileNameType"));
    FileNameType->addItems({tr("標準"), tr("記事名＋ファイル名")});
    ChkFromDir = new QCheckBox(tr("差出人別フォルダ"), panel);
    ChkFromDir->setObjectName(QStringLiteral("ChkFromDir"));

    auto *buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addWidget(BtnOpen);
    buttons->addWidget(BtnCombine);
    // BtnStop stands where BtnAutoCombine stands; only one of them is shown at a time.
    buttons->addWidget(BtnAutoCombine);
    buttons->addWidget(BtnStop);
    buttons->addWidget(BtnDelete);
    buttons->addWidget(BtnExit);
    buttons->addStretch();
    buttons->addWidget(FileNameType);
    buttons->addWidget(ChkFromDir);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // The one panel spans the status bar; the bar follows its size (StatusBar1Resize).
    ProgressBar1 = new TStatusProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->SetStatusBar(StatusBar1);
    ProgressBar1->SetPanelIndex(0);

    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    keepFileDialogTextsWhole(OpenDialog1);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    // The first filter matches only files named extract.lst.
    OpenDialog1->setNameFilters({QStringLiteral("Extract Log (extract.lst)"),
                                 QStringLiteral("*.lst (*.lst)"), QStringLiteral("*.* (*)")});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A stretch factor of 1 gives the list all the spare height.
    layout->addWidget(ExtractLog, 1);
    layout->addWidget(panel);
    layout->addWidget(StatusBar1);

    connect(BtnOpen, &QPushButton::clicked, this, &TFormToolNewsExtractor::BtnOpenClick);
    connect(BtnCombine, &QPushButton::clicked, this, &TFormToolNewsExtractor::BtnCombineClick);
    // The menu actions share the buttons' slots, and PopupMenu1Popup copies each button's enabled
    // state onto its action.
    connect(PmCombine, &QAction::triggered, this, &TFormToolNewsExtractor::BtnCombineClick);
    connect(BtnAutoCombine, &QPushButton::clicked, this,
            &TFormToolNewsExtractor::BtnAutoCombineClick);
    connect(BtnStop, &QPushButton::clicked, this, &TFormToolNewsExtractor::BtnStopClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TFormToolNewsExtractor::BtnDeleteClick);
    connect(PmDelete, &QAction::triggered, this, &TFormToolNewsExtractor::BtnDeleteClick);
    connect(BtnExit, &QPushButton::clicked, this, &TFormToolNewsExtractor::BtnExitClick);
    // A click runs ExtractLogClick, which may widen a single selected row to its whole series.
    // Every selection change also updates the buttons.
    connect(ExtractLog, &QTreeWidget::itemClicked, this, &TFormToolNewsExtractor::ExtractLogClick);
    connect(ExtractLog, &QTreeWidget::itemSelectionChanged, this,
            &TFormToolNewsExtractor::ExtractLogChange);
    connect(ExtractLog, &QWidget::customContextMenuRequested, this,
            &TFormToolNewsExtractor::PopupMenu1Popup);
    // The combo box and the checkbox write straight into the session's joining options.
    connect(FileNameType, &QComboBox::currentIndexChanged, this,
            &TFormToolNewsExtractor::FileNameTypeChange);
    connect(ChkFromDir, &QCheckBox::clicked, this, &TFormToolNewsExtractor::ChkFromDirClick);
}

// Reads the stored window settings and joining options. ReadNewsExtractorOptions may question the
// user through the prompt, and a declined check sets m_closeRequested, which showEvent acts on.
void TFormToolNewsExtractor::FormCreate() {
    const ExtractLogWindowSettings settings = ReadExtractLogWindowSettings(m_store);
    for (int i = 0; i < settings.columnWidths.size(); ++i)
        ExtractLog->header()->resizeSection(i, settings.columnWidths.at(i));
    // A missing stored position reads as 0. It is only written back, because showEvent centres the
    // window.
    m_storedTop = settings.top.value_or(0);
    m_storedLeft = settings.left.value_or(0);
    // A stored size is applied only when at least one side was stored, and a missing side keeps
    // the current one: a stored width of 700 with no height gives 700 by 360.
    if (settings.width || settings.height)
        resize(settings.width.value_or(width()), settings.height.value_or(height()));
    const NewsExtractorOptions options = ReadNewsExtractorOptions(m_store, *m_prompt);
    if (!options.outDir.isEmpty())
        OpenDialog1->setDirectory(options.outDir);
    m_session.fromDir = options.fromDir;
    m_session.subjectNaming = options.subjectNaming;
    m_closeRequested = options.closeRequested;

    ChkFromDir->setChecked(m_session.fromDir);
    // The blocker keeps FileNameTypeChange from firing, because the session already holds the
    // value being set.
    const QSignalBlocker block(FileNameType);
    FileNameType->setCurrentIndex(m_session.subjectNaming ? 1 : 0);
}

// The first-show work runs only once; later shows only call the base class.
void TFormToolNewsExtractor::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The stored position is kept, but the window always opens in the middle of the screen.
    if (const QScreen *screen = this->screen()) {
        // The frame geometry includes the window decoration, so the whole window, title bar
        // included, is what gets centred.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Once the window is on screen: close it when a settings check was declined (the run a
    // given log asks for is dropped then too), else join a given log's series at once.
    // Lines of a given log that could not be read are told first.
    if (m_closeRequested)
        QTimer::singleShot(0, this, &QDialog::reject);
    else if (m_faultsPending || !m_session.rows().isEmpty())
        QTimer::singleShot(0, this, [this] {
            showLoadFaults();
            if (!m_session.rows().isEmpty())
                BtnAutoCombineClick();
        });
}

// The flag is cleared first, so a later load or show cannot report the same faults a second time.
void TFormToolNewsExtractor::showLoadFaults() {
    if (!m_faultsPending)
        return;
    m_faultsPending = false;
    m_reports->showReport(this, m_session.loadFaults());
}

void TFormToolNewsExtractor::done(int result) {
    // Closing while a run handles pending input would tear the window down under the run:
    // stop the run instead and close when it has ended.
    if (m_running) {
        m_session.requestStop();
        m_closeAfterRun = true;
        return;
    }
    QDialog::done(result);
}

// Sets the bar back to its idle range before the loader reports its progress through m_progress.
void TFormToolNewsExtractor::loadExtractLog(const QString &path) {
    ProgressBar1->setRange(0, 100);
    // On failure the session keeps its previous rows and faults, the list stays as it was, and
    // nothing is shown to the user.
    if (!m_session.LoadExtractLog(path, TextCodec(storedCodePage(m_store)), *m_progress))
        return;
    fillList();
    // A log given at opening is loaded before the window is shown: its faults wait for it.
    m_faultsPending = !m_session.loadFaults().isEmpty();
    // Before the first show this only records the faults, and showEvent reports them later.
    if (m_shown)
        showLoadFaults();
}

// Rebuilds every item from the session's rows. Signals stay blocked through the following
// syncList, so ExtractLogChange is not run for each item.
void TFormToolNewsExtractor::fillList() {
    const QSignalBlocker block(ExtractLog);
    ExtractLog->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(m_session.rows().size());
    for (const ExtractLogEntry &row : std::as_const(m_session.rows())) {
        auto *item = new QTreeWidgetItem({row.subject, row.sender, row.fileName,
                                          QString::number(row.part), QString::number(row.total)});
        // The row id is stored here so that syncList can tell which items survive a removal.
        item->setData(0, kIdRole, QVariant::fromValue(row.id));
        items << item;
    }
    // Adding all the items in one call avoids a separate insertion for each row.
    ExtractLog->addTopLevelItems(items);
    syncList();
}

void TFormToolNewsExtractor::syncList() {
    const QList<ExtractLogEntry> &rows = m_session.rows();
    // Rows only ever leave the session's list between two updates: drop their items, all in
    // one pass (taking items out one by one moves the rest of the list each time).
    if (ExtractLog->topLevelItemCount() != rows.size()) {
        const QSignalBlocker block(ExtractLog);
        QList<QTreeWidgetItem *> items = ExtractLog->invisibleRootItem()->takeChildren();
        QList<QTreeWidgetItem *> kept;
        kept.reserve(rows.size());
        qsizetype row = 0;
        for (QTreeWidgetItem *item : std::as_const(items)) {
            // Walks both lists in order and keeps an item only when its id equals the next row's
            // id. With item ids 4,5,6,7 and rows 4,6, items 4 and 6 are kept and 5 and 7 are
            // deleted. This works because the session removes rows without reordering the rest.
            if (row < rows.size() && rows.at(row).id == item->data(0, kIdRole).toULongLong()) {
                kept << item;
                ++row;
            } else {
                delete item;
            }
        }
        ExtractLog->addTopLevelItems(kept);
    }
    // Each run of consecutive selected rows becomes one range, so selected rows 2 to 4 plus row 7
    // give two ranges.
    QItemSelection selection;
    const QAbstractItemModel *model = ExtractLog->model();
    int first = -1;
    int current = -1;
    // The loop goes one step past the end so that a run reaching the last row is also closed.
    for (int i = 0; i <= int(rows.size()); ++i) {
        const bool selected = i < rows.size() && rows.at(i).selected;
        if (selected && first < 0)
            first = i;
        // current ends up as the first selected row in the list, and the view scrolls to it.
        if (selected && current < 0)
            current = i;
        if (!selected && first >= 0) {
            selection.select(model->index(first, 0), model->index(i - 1, model->columnCount() - 1));
            first = -1;
        }
    }
    // ClearAndSelect replaces the view's whole selection, and with no selected rows it clears it.
    ExtractLog->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (current >= 0)
        ExtractLog->scrollToItem(ExtractLog->topLevelItem(current));
    // Called directly because, when coming from fillList, the list's signals are still blocked,
    // yet the buttons must follow the new selection.
    ExtractLogChange();
}

// A count mismatch means the view is stale. It is rebuilt from the session, and the session's own
// selection then stands instead of the view's.
void TFormToolNewsExtractor::takeSelection() {
    QList<ExtractLogEntry> &rows = m_session.rows();
    if (ExtractLog->topLevelItemCount() != rows.size()) {
        fillList();
        return;
    }
    // Item i is taken to be row i, and syncList keeps this true by removing only the items whose
    // rows are gone.
    for (int i = 0; i < rows.size(); ++i)
        rows[i].selected = ExtractLog->topLevelItem(i)->isSelected();
}

// Combine and Delete are disabled both at the start and at the end of a run. After a run, syncList
// has called ExtractLogChange while m_running was still true, so the two buttons stay disabled
// until the selection next changes.
void TFormToolNewsExtractor::setBatchRunning(bool running) {
    m_running = running;
    BtnCombine->setEnabled(false);
    BtnDelete->setEnabled(false);
    BtnAutoCombine->setEnabled(!running);
    BtnExit->setEnabled(!running);
    BtnOpen->setEnabled(!running);
}

// A new log replaces the rows, and because the window is already shown its faults are reported at
// once.
void TFormToolNewsExtractor::BtnOpenClick() {
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return;
    loadExtractLog(OpenDialog1->selectedFiles().first());
}

void TFormToolNewsExtractor::BtnCombineClick() {
    if (m_running || m_session.rows().isEmpty())
        return;
    takeSelection();
    setBatchRunning(true);
    // The report is cleared first, so it holds only this join's refusals.
    m_session.report().clear();
    // With manual set, parts that the check finds not split are still joined. On failure the
    // session clears the selection, and on success it drops the joined rows; syncList then shows
    // either result.
    m_session.CombineSelected(true, *m_prompt);
    syncList();
    if (!m_session.report().isEmpty())
        m_reports->showReport(this, m_session.report());
    setBatchRunning(false);
    // A close requested through done during the join is carried out now, through the event loop,
    // once the run state is reset.
    if (m_closeAfterRun)
        QTimer::singleShot(0, this, &TFormToolNewsExtractor::accept);
}

// No takeSelection here: autoCombine clears the selection itself and finds every complete series
// on its own.
void TFormToolNewsExtractor::BtnAutoCombineClick() {
    if (m_running || m_session.rows().isEmpty())
        return;
    m_session.report().clear();
    setBatchRunning(true);
    // Swapping in BtnStop leaves a way to end the run while every other command is off.
    BtnAutoCombine->setVisible(false);
    BtnStop->setVisible(true);
    // Pending input, BtnStop included, is handled inside this call through WindowProgress::step.
    m_session.autoCombine(*m_prompt, *m_progress);
    syncList();
    ProgressBar1->setValue(0);
    if (!m_session.report().isEmpty())
        m_reports->showReport(this, m_session.report());
    BtnStop->setVisible(false);
    BtnAutoCombine->setVisible(true);
    setBatchRunning(false);
    if (m_closeAfterRun)
        QTimer::singleShot(0, this, &TFormToolNewsExtractor::accept);
}

// Only asks the session to stop. The running autoCombine call returns later, and
// BtnAutoCombineClick then restores the buttons.
void TFormToolNewsExtractor::BtnStopClick() {
    m_session.requestStop();
}

// Removes the selected rows from the session's list only; no file is touched.
void TFormToolNewsExtractor::BtnDeleteClick() {
    if (m_running)
        return;
    takeSelection();
    m_session.deleteSelected();
    syncList();
}

void TFormToolNewsExtractor::BtnExitClick() {
    accept();
}

// After the click's selection is taken, a single selected row grows to its whole series when that
// series is complete and in order, so one click makes a series ready to join.
void TFormToolNewsExtractor::ExtractLogClick() {
    if (m_running)
        return;
    takeSelection();
    m_session.ExtractLogClick();
    syncList();
}

void TFormToolNewsExtractor::ExtractLogChange() {
    // A run keeps the commands that change the list disabled until it ends.
    if (m_running)
        return;
    // One selected row is enough to delete, but a join needs at least two, because combineRows
    // refuses fewer.
    const int selected = int(ExtractLog->selectionModel()->selectedRows().size());
    BtnDelete->setEnabled(selected >= 1);
    BtnCombine->setEnabled(selected >= 2);
}

void TFormToolNewsExtractor::FileNameTypeChange() {
    // Index 1 is the item that FormCreate selects when subjectNaming is set.
    m_session.subjectNaming = FileNameType->currentIndex() == 1;
}

void TFormToolNewsExtractor::ChkFromDirClick() {
    m_session.fromDir = ChkFromDir->isChecked();
}

// The actions follow the buttons, so both are off during a run. The position comes in viewport
// coordinates, which is why it is mapped from the viewport.
void TFormToolNewsExtractor::PopupMenu1Popup(const QPoint &position) {
    PmCombine->setEnabled(BtnCombine->isEnabled());
    PmDelete->setEnabled(BtnDelete->isEnabled());
    PopupMenu1->popup(ExtractLog->viewport()->mapToGlobal(position));
}

// The form lives on the stack, so its destructor saves the window settings as soon as exec
// returns. Passing nullptr for reports makes the window use its own ReportWindows.
void ShowNewsExtractorSupport(const ToolContext &context, const QString &extractLogPath) {
    TFormToolNewsExtractor form(context.parent, context.store, extractLogPath, context.prompt,
                                nullptr, context.environment.fileOps());
    form.exec();
}

} // namespace velmora
