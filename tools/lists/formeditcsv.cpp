/*
 * Builds the CSV/CRC list editor dialog. In the import modes it reads a list file into rows, each
 * marked with one of four status icons; in the export modes it makes rows from the caller's Files.
 * Filling starts from a zero timer queued on first show: Filler passes each row to addRow and lets
 * events run, and DialogProgress drives the dialog's bar and an optional external progress sink.
 * Matched paths are appended to the caller's Files; deleting a row blanks its entry, and FormClose
 * drops the blanks. Every close goes through done, which in the export modes asks where to save
 * and keeps the dialog open until saving succeeds.
 */
#include "tools/lists/formeditcsv.h"

#include "core/environment.h"

#include "components/japaneserowdelegate.h"
#include "components/textroom.h"
#include "components/windowprompt.h"
#include "platform/filename.h"
#include "platform/haldexbinding.h"
#include "tools/lists/editcsvprompts.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Kept on column 0. Only 0 to 3 get an icon, and a negative value leaves the compare label
// unchanged.
constexpr int kStatusRole = Qt::UserRole + 1;     // -1 none, 0-3
// Set only on rows whose matched path was appended to Files. PmDeleteClick uses it to blank that
// entry.
constexpr int kFilesIndexRole = Qt::UserRole + 2; // position in Files, for a matched row
// Column 0 shows displayFileName's readable form; rows() saves from this role, so the saved name
// is the one the file system has.
constexpr int kNameRole = Qt::UserRole + 3;       // the name as the file system has it
// The picture size as the list holds it: the column shows "不明" in the windows' language,
// the saved list keeps the text every list is written with.
constexpr int kPictureSizeRole = Qt::UserRole + 4;
// The order fixes the file types: index 0 CSV, 1 CRC, 2 all files, as FileChoice::fileType and
// initialFileType use them.
const QString kListFilter = QStringLiteral("CSV File (*.csv);;CRC File (*.crc);;All File (*)");

} // namespace

// Hands the rows to the list as they are made, shows the per-line reports, and lets the window
// paint and take input between files (so its Cancel ends the filling).
class TFormEditCSV::Filler final : public ListFillSink {
public:
    explicit Filler(TFormEditCSV *form) : m_form(form) {}
    void addRow(const ListRow &row, const QString &matchedPath) override {
        m_form->addRow(row, matchedPath);
    }
    void lineFault(const QString &message) override {
        // No message box once the dialog is closing.
        if (!m_form->m_closing)
            m_form->m_prompt->showInformation(message);
    }
    bool keepGoing() override {
        // Lets a Cancel click run done and then FormClose, which sets m_closing, so this call
        // returns false and the fill stops at the next file.
        QCoreApplication::processEvents();
        return !m_form->m_closing;
    }

private:
    TFormEditCSV *m_form;
};

// The dialog's own progress bar, and the caller's (the main window's status bar) alongside.
class TFormEditCSV::DialogProgress final : public ProgressSink {
public:
    explicit DialogProgress(TFormEditCSV *form) : m_form(form) {}
    void begin(int maximum) override {
        // At least 1, because a 0..0 range would make QProgressBar show a busy indicator for an
        // empty run.
        m_form->FillProgress->setRange(0, std::max(1, maximum));
        m_form->FillProgress->setValue(0);
        m_form->FillProgress->show();
        if (m_form->m_externalProgress)
            m_form->m_externalProgress->begin(maximum);
    }
    void setPosition(int position) override {
        m_form->FillProgress->setValue(position);
        if (m_form->m_externalProgress)
            m_form->m_externalProgress->setPosition(position);
    }
    // The text goes only to the external sink; the dialog's bar shows none.
    void setText(const QString &text) override {
        if (m_form->m_externalProgress)
            m_form->m_externalProgress->setText(text);
    }
    void end() override {
        m_form->FillProgress->hide();
        if (m_form->m_externalProgress)
            m_form->m_externalProgress->end();
    }

private:
    TFormEditCSV *m_form;
};

TFormEditCSV::TFormEditCSV(int mode, QStringList &files, const QString &listFileName,
                           Registry &store, Environment &env, QWidget *parent,
                           EditCSVPrompts *prompts, UserPrompt *prompt)
    : QDialog(parent), Mode(mode), Files(files), ListFileName(listFileName), m_env(env),
      m_codec(storedCodePage(store)), m_homePage(storedHomePage(store)) {
    setObjectName(QStringLiteral("FormEditCSV"));
    setProperty("helpTopic", 26);
    setWindowTitle(tr("CSV/CRCの編集"));

    PanelGeneratedFor = new QWidget(this);
    PanelGeneratedFor->setObjectName(QStringLiteral("PanelGeneratedFor"));
    Label1 = new QLabel(tr("ファイルの説明"), PanelGeneratedFor);
    Label1->setObjectName(QStringLiteral("Label1"));
    EditGeneratedFor = new QLineEdit(PanelGeneratedFor);
    EditGeneratedFor->setObjectName(QStringLiteral("EditGeneratedFor"));
    auto *panelLayout = new QHBoxLayout(PanelGeneratedFor);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(Label1);
    panelLayout->addWidget(EditGeneratedFor, 1);

    CSVFileList = new QTreeWidget(this);
    CSVFileList->setObjectName(QStringLiteral("CSVFileList"));
    CSVFileList->setRootIsDecorated(false);
    CSVFileList->setUniformRowHeights(true);
    CSVFileList->setItemDelegate(new JapaneseRowDelegate(CSVFileList));
    CSVFileList->setSelectionMode(QAbstractItemView::SingleSelection);
    CSVFileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CSVFileList->setIconSize(QSize(16, 16));
    CSVFileList->setHeaderLabels({tr("ファイル名"), tr("サイズ"), tr("画像サイズ"),
                                  QStringLiteral("CRC32"), tr("コメント")});
    const int widths[] = {150, 75, 80, 75, 200};
    for (int i = 0; i < 5; ++i)
        CSVFileList->header()->resizeSection(i, widths[i]);
    // The TypeWriter hint and fixed pitch give a monospaced fallback if the named font is missing.
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    CSVFileList->setFont(font);
    CSVFileList->setContextMenuPolicy(Qt::CustomContextMenu);
    CSVFileList->setMinimumHeight(200);

    LbCompareResult = new QLabel(this);
    LbCompareResult->setObjectName(QStringLiteral("LbCompareResult"));
    LbCompareResult->setWordWrap(true);
    // Wide enough that each result shows on one line: wrapped, the longer ones break inside
    // a word and their second line falls below the label.
    int resultWidth = 101;
    // The label is as wide as the widest of the four result texts plus one pixel, and never
    // narrower than 101.
    for (int status = 0; status <= 3; ++status)
        resultWidth = std::max(
            resultWidth,
            LbCompareResult->fontMetrics().horizontalAdvance(compareResultText(status)) + 1);
    LbCompareResult->setFixedSize(resultWidth, 32);
    LbCompareResult->setStyleSheet(QStringLiteral("color: red;"));
    BtnEditDiscription = new QPushButton(tr("コメントの編集"), this);
    BtnEditDiscription->setObjectName(QStringLiteral("BtnEditDiscription"));
    BtnEditDiscription->setEnabled(false);
    FillProgress = new QProgressBar(this);
    FillProgress->setObjectName(QStringLiteral("FillProgress"));
    FillProgress->hide();
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PmDelete = PopupMenu1->addAction(tr("削除"));
    PmDelete->setObjectName(QStringLiteral("PmDelete"));
    PmDelete->setEnabled(false);

    OpenCSVDialog = new QFileDialog(this, tr("CSV/CRCリストを開く"));
    OpenCSVDialog->setObjectName(QStringLiteral("OpenCSVDialog"));
    OpenCSVDialog->setNameFilter(kListFilter);
    OpenCSVDialog->setFileMode(QFileDialog::ExistingFile);
    OpenCSVDialog->setAcceptMode(QFileDialog::AcceptOpen);
    SaveCSVDialog = new QFileDialog(this, tr("CSV/CRCリストを保存"));
    SaveCSVDialog->setObjectName(QStringLiteral("SaveCSVDialog"));
    SaveCSVDialog->setNameFilter(kListFilter);
    SaveCSVDialog->setFileMode(QFileDialog::AnyFile);
    SaveCSVDialog->setAcceptMode(QFileDialog::AcceptSave);
    // Saving writes over an existing file without asking first.
    SaveCSVDialog->setOption(QFileDialog::DontConfirmOverwrite);
    keepFileDialogTextsWhole(OpenCSVDialog);
    keepFileDialogTextsWhole(SaveCSVDialog);
    // Both dialogs start on the filter for initialFileType(). An out-of-range type gives an empty
    // filter name.
    const QString startFilter = OpenCSVDialog->nameFilters().value(initialFileType());
    OpenCSVDialog->selectNameFilter(startFilter);
    SaveCSVDialog->selectNameFilter(startFilter);

    // Injected prompts are not owned. Otherwise the dialog owns an EditCSVDialogs over its own
    // file dialogs, so their folder and filter persist between uses.
    if (prompts) {
        m_prompts = prompts;
    } else {
        auto own = std::make_unique<EditCSVDialogs>(this, OpenCSVDialog, SaveCSVDialog);
        // Needed so the comment box counts bytes in the same code page that the list is saved
        // with.
        own->setCodePage(m_codec.codePage());
        m_ownPrompts = std::move(own);
        m_prompts = m_ownPrompts.get();
    }
    if (prompt) {
        m_prompt = prompt;
    } else {
        m_ownPrompt = std::make_unique<WindowPrompt>(this);
        m_prompt = m_ownPrompt.get();
    }

    auto *bottom = new QGridLayout;
    // The label and the comment button share cell (0,0); the mode shows only one of them.
    bottom->addWidget(LbCompareResult, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    bottom->addWidget(BtnEditDiscription, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    bottom->addWidget(FillProgress, 0, 1);
    bottom->setColumnStretch(1, 1);
    bottom->addWidget(BtnOK, 0, 2);
    bottom->addWidget(BtnCancel, 0, 3);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 4);
    layout->addWidget(PanelGeneratedFor);
    layout->addWidget(CSVFileList, 1);
    layout->addLayout(bottom);
    setFixedSize(584, 307);

    const bool exporting = Mode == ModeExportCSV || Mode == ModeExportCRC;
    BtnEditDiscription->setVisible(exporting);
    LbCompareResult->setVisible(!exporting);
    // The description panel shows only in the CRC modes. It is read-only on import, where it shows
    // the description read from the list.
    PanelGeneratedFor->setVisible(Mode == ModeImportCRC || Mode == ModeExportCRC);
    EditGeneratedFor->setReadOnly(Mode == ModeImportCRC);

    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Both signals call CSVFileListChange, so the buttons and the label follow the selection as
    // well as the current item.
    connect(CSVFileList, &QTreeWidget::itemSelectionChanged, this,
            &TFormEditCSV::CSVFileListChange);
    connect(CSVFileList, &QTreeWidget::currentItemChanged, this, &TFormEditCSV::CSVFileListChange);
    connect(CSVFileList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1->popup(CSVFileList->viewport()->mapToGlobal(pos));
    });
    connect(BtnEditDiscription, &QPushButton::clicked, this,
            &TFormEditCSV::BtnEditDiscriptionClick);
    connect(PmDelete, &QAction::triggered, this, &TFormEditCSV::PmDeleteClick);
}

TFormEditCSV::~TFormEditCSV() = default;

// Forwards the code page only to prompts this dialog owns; injected prompts keep their own
// setting.
void TFormEditCSV::setCodePage(int codePage) {
    m_codec = TextCodec(codePage);
    if (m_ownPrompts)
        static_cast<EditCSVDialogs *>(m_ownPrompts.get())->setCodePage(codePage);
}

// A 16×16 transparent image. Any status other than 0 to 3 stays blank.
QImage TFormEditCSV::statusImage(int status) {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    switch (status) {
    case 0: // green circle
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 110, 0), 1));
        p.setBrush(QColor(0, 190, 0));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        break;
    case 1: // a tall red bar beside a shorter blue bar: the size differs
        p.fillRect(QRect(3, 1, 4, 14), QColor(220, 0, 0));
        p.fillRect(QRect(9, 7, 4, 8), QColor(0, 0, 220));
        break;
    case 2: // red, green and blue stripes beside a plain green bar of the same height
        for (int y = 2; y < 15; ++y) {
            static const QColor stripes[] = {QColor(220, 0, 0), QColor(0, 170, 0),
                                             QColor(0, 0, 220)};
            // The colours cycle one per row: y=2 red, y=3 green, y=4 blue, y=5 red again, down to
            // y=14.
            p.fillRect(QRect(3, y, 4, 1), stripes[(y - 2) % 3]);
        }
        p.fillRect(QRect(9, 2, 4, 13), QColor(0, 170, 0));
        break;
    case 3: // red cross: no such file
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(220, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    default:
        break;
    }
    p.end();
    return image;
}

// Out-of-range statuses get a null icon.
QIcon TFormEditCSV::statusIcon(int status) {
    if (status < 0 || status > 3)
        return QIcon();
    return QIcon(QPixmap::fromImage(statusImage(status)));
}

// Rebuilds the rows in their on-screen order, so deleted rows are left out. Name and picture size
// come from their roles, so what was read is saved unchanged.
QList<ListRow> TFormEditCSV::rows() const {
    QList<ListRow> result;
    result.reserve(CSVFileList->topLevelItemCount());
    for (int i = 0; i < CSVFileList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = CSVFileList->topLevelItem(i);
        ListRow row;
        row.name = item->data(0, kNameRole).toString();
        row.size = item->text(1);
        row.pictureSize = item->data(2, kPictureSizeRole).toString();
        row.crc = item->text(3);
        row.comment = item->text(4);
        row.status = item->data(0, kStatusRole).toInt();
        result << row;
    }
    return result;
}

void TFormEditCSV::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // m_fillQueued makes the fill run once, even if the dialog is shown again.
    if (!m_fillQueued) {
        fitColumnsInWindow(CSVFileList);
        m_fillQueued = true;
        // After the window has appeared, so that it paints while it fills.
        QTimer::singleShot(0, this, &TFormEditCSV::fill);
    }
}

void TFormEditCSV::fill() {
    // The dialog may close before the timer fires; nothing is filled then.
    if (m_closing)
        return;
    m_filling = true;
    // OK stays disabled while filling; FormCloseQuery also refuses an accept while m_filling is
    // set.
    BtnOK->setEnabled(false);
    if (Mode == ModeImportCSV || Mode == ModeImportCRC)
        fillImport();
    else
        fillExport();
    m_filling = false;
    m_filled = true;
    // The rows are in: every column shows what it holds, the window widening if need be.
    if (!m_closing && isVisible())
        fitColumnsInWindow(CSVFileList);
    BtnOK->setEnabled(true);
}

void TFormEditCSV::fillImport() {
    // With no list name, the user is asked for one. Cancelling rejects the whole dialog.
    if (ListFileName.isEmpty()) {
        const std::optional<QString> chosen = m_prompts->askOpenList(initialFileType());
        if (!chosen) {
            reject();
            return;
        }
        ListFileName = *chosen;
    }
    // By the path's bytes, so a list whose name is not UTF-8 is still read.
    if (const FileStat st = m_env.fileOps().stat(ListFileName); !st.exists || st.isDir) {
        // A missing path or a directory closes the dialog without a message.
        reject();
        return;
    }
    // A name from the command line may be relative: the matched files go into the main list
    // with full paths.
    ListFileName = absoluteFileName(ListFileName);
    Filler sink(this);
    DialogProgress progress(this);
    const FillResult result =
        fillFromList(ListFileName, Mode == ModeImportCRC, m_codec, sink, progress, m_env.fileOps());
    // Only a CRC list has a description to show in the panel.
    if (Mode == ModeImportCRC)
        EditGeneratedFor->setText(result.description);
    // Errors are not shown once the dialog is closing.
    if (!result.error.isEmpty() && !m_closing)
        m_prompt->showError(result.error);
}

void TFormEditCSV::fillExport() {
    PictureSizer sizer;
    // Only a CRC export measures picture sizes; a CSV export passes an empty PictureSizer. A sizer
    // already held in m_pictureSizer is used before the image component.
    if (Mode == ModeExportCRC) {
        sizer = m_pictureSizer
                    ? m_pictureSizer
                    : PictureSizer([server = m_env.imageComponent()](const QString &path) {
                          return componentPictureSize(server, path);
                      });
    }
    Filler sink(this);
    DialogProgress progress(this);
    const FillResult result = fillFromFiles(Files, sizer, sink, progress, m_env.fileOps());
    if (!result.error.isEmpty() && !m_closing)
        m_prompt->showError(result.error);
}

void TFormEditCSV::addRow(const ListRow &row, const QString &matchedPath) {
    // A name that is not UTF-8 is shown readably and kept as it is for the saved list.
    auto *item = new QTreeWidgetItem(
        CSVFileList, {displayFileName(row.name), row.size,
                      row.pictureSize == kUnknownPictureSize ? tr("不明") : row.pictureSize,
                      row.crc, row.comment});
    item->setData(0, kNameRole, row.name);
    item->setData(2, kPictureSizeRole, row.pictureSize);
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setData(0, kStatusRole, row.status);
    if (row.status >= 0 && row.status <= 3) {
        // Each status icon is drawn on first use and then shared by every row with that status.
        if (m_icons[row.status].isNull())
            m_icons[row.status] = statusIcon(row.status); // ImageList1: drawn once per dialog
        item->setIcon(0, m_icons[row.status]);
    }
    // Example: if Files held 3 paths, the matched path goes to index 3 and the row records 3.
    if (!matchedPath.isEmpty()) {
        Files.append(matchedPath);
        item->setData(0, kFilesIndexRole, int(Files.size() - 1));
    }
}

void TFormEditCSV::CSVFileListChange() {
    QTreeWidgetItem *selected = CSVFileList->selectedItems().value(0);
    BtnEditDiscription->setEnabled(selected != nullptr);
    PmDelete->setEnabled(selected != nullptr);
    // Enables or disables the comment button and Delete by whether a row is selected.
    if (!selected)
        return; // the label keeps its text
    const int status = selected->data(0, kStatusRole).toInt();
    // A negative status (none) leaves the label's last text in place.
    if (status >= 0)
        LbCompareResult->setText(compareResultText(status));
}

void TFormEditCSV::BtnEditDiscriptionClick() {
    QTreeWidgetItem *selected = CSVFileList->selectedItems().value(0);
    if (!selected)
        return;
    // Cancelling the comment box leaves the comment as it was.
    if (const std::optional<QString> comment = m_prompts->askComment(selected->text(4)))
        selected->setText(4, *comment);
}

void TFormEditCSV::PmDeleteClick() {
    QTreeWidgetItem *selected = CSVFileList->selectedItems().value(0);
    if (!selected)
        return;
    const QVariant index = selected->data(0, kFilesIndexRole);
    if (index.isValid() && index.toInt() >= 0 && index.toInt() < Files.size())
        Files[index.toInt()] = QString(); // blanked, so the other rows' positions stay valid
    delete selected;
    // Brings the buttons and the label into line with whatever is selected after the delete.
    CSVFileListChange();
}

// Returns whether the dialog may close. Only an accept in an export mode asks where to save; every
// other close goes ahead.
bool TFormEditCSV::FormCloseQuery(int result) {
    const bool exporting = Mode == ModeExportCSV || Mode == ModeExportCRC;
    if (result != QDialog::Accepted || !exporting)
        return true;
    if (m_filling)
        return false;
    const std::optional<EditCSVPrompts::FileChoice> choice =
        m_prompts->askSaveList(initialFileType());
    if (!choice)
        return false; // the dialog stays open with its rows and comments
    // The chosen file type decides the extension applied to the path.
    const QString path = applyListExtension(choice->path, choice->fileType);
    const Result<void> saved = saveList(path, Mode == ModeExportCRC, rows(),
                                        EditGeneratedFor->text(), m_codec, m_homePage);
    if (!saved) {
        // Nothing was written: stay open so that the work is not lost and another name can be
        // chosen.
        m_prompt->showError(saved.error());
        return false;
    }
    return true;
}

void TFormEditCSV::FormClose() {
    // Set first, so a fill that is still running stops at its next keepGoing and shows no more
    // messages.
    m_closing = true;
    // Removes every empty entry, including those left by deleted rows. Row indices into Files are
    // stale after this, but the dialog is closing.
    Files.removeAll(QString());
}

void TFormEditCSV::done(int result) {
    // Accept, reject and closing the window all pass through done; returning here keeps the dialog
    // open with its rows.
    if (!FormCloseQuery(result))
        return;
    FormClose();
    QDialog::done(result);
}

} // namespace velmora
