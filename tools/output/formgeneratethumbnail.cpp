/*
 * A dialog that sets up a thumbnail catalog of the given files: title, font and alignment, box
 * width and height, pictures per line, background color and JPEG quality. Construction fills in
 * defaults and then, if ThumbnailSettings loads, the stored values; m_settings carries the font,
 * the colors and the filter index between the pickers and the final store. Accepting runs
 * FormClose, which checks the options, asks for a save path, draws with drawCatalog while a
 * BarProgress drives the status bar, saves the image and stores the settings. While drawing,
 * setDrawing leaves only the stop button active and done() turns Esc or the close box into a stop
 * request, so the window never closes mid-draw.
 */
#include "tools/output/formgeneratethumbnail.h"

#include "core/environment.h"

#include "components/statusprogressbar.h"
#include "platform/haldexbinding.h"
#include "platform/registry.h"
#include "tools/output/outputprompts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

using namespace Qt::StringLiterals;

// Integer text as the dialog reads it: anything that is not an integer counts as 0.
int integerOf(const QLineEdit *edit, bool *isInteger = nullptr) {
    bool ok = false;
    // The text is trimmed first, so " 120 " reads as 120; "12a" gives 0 with isInteger false,
    // while "-5" is still an integer, -5.
    const int value = edit->text().trimmed().toInt(&ok);
    if (isInteger)
        *isInteger = ok;
    return ok ? value : 0;
}

// The catalog dialog's own bar as a progress sink. Pending events run at each step, so the
// window keeps painting and its キャンセル button and Esc are seen while the catalog is drawn.
class BarProgress final : public ProgressSink {
public:
    // m_stop points at the dialog's own stop flag and is read on every cancelled() call, so a stop
    // click handled during step() is seen at the next check.
    BarProgress(QProgressBar *bar, const bool *stop) : m_bar(bar), m_stop(stop) {}
    void begin(int maximum) override {
        m_bar->setRange(0, maximum);
        m_bar->setValue(0);
    }
    void setPosition(int position) override {
        // Positions past the range are clamped: after begin(10), setPosition(12) shows 10.
        m_bar->setValue(std::min(position, m_bar->maximum()));
    }
    void step() override { QCoreApplication::processEvents(); }
    bool cancelled() const override { return *m_stop; }

private:
    QProgressBar *m_bar;
    const bool *m_stop;
};

} // namespace

TFormGenerateThumbnail::TFormGenerateThumbnail(QWidget *owner, Registry &store, Environment &env,
                                               const QStringList &files, UserPrompt *prompt,
                                               OutputPrompts *fonts)
    : QDialog(owner), m_files(files), m_store(store), m_env(env),
      m_prompts(prompt ? prompt : &m_ownPrompt), m_fonts(fonts ? fonts : &outputDialogs()) {
    setObjectName(u"FormGenerateThumbnail"_s);
    setWindowTitle(tr("サムネイル画像の生成"));

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("タイトル"), this), 0, 0);
    EditTitle = new QLineEdit(this);
    EditTitle->setObjectName(u"EditTitle"_s);
    grid->addWidget(EditTitle, 0, 1, 1, 2);
    BtnFont = new QPushButton(tr("フォント"), this);
    BtnFont->setObjectName(u"BtnFont"_s);
    BtnFont->setAutoDefault(false);
    grid->addWidget(BtnFont, 0, 3);

    GroupSample = new QGroupBox(u"Sample"_s, this);
    GroupSample->setObjectName(u"GroupSample"_s);
    auto *sampleLayout = new QHBoxLayout(GroupSample);
    TitleSample = new QLabel(GroupSample);
    TitleSample->setObjectName(u"TitleSample"_s);
    TitleSample->setMinimumWidth(240);
    sampleLayout->addWidget(TitleSample, 1);
    auto makeAlign = [&](const QString &name, const QString &text) {
        auto *button = new QToolButton(GroupSample);
        button->setObjectName(name);
        button->setText(text);
        button->setCheckable(true);
        sampleLayout->addWidget(button);
        return button;
    };
    BtnAlignLeft = makeAlign(u"BtnAlignLeft"_s, tr("左"));
    BtnAlignCenter = makeAlign(u"BtnAlignCenter"_s, tr("中"));
    BtnAlignRight = makeAlign(u"BtnAlignRight"_s, tr("右"));
    // The exclusive group's ids 0, 1 and 2 are the alignment numbers SetAlignment and GetAlignment
    // use, with left checked by default.
    m_alignGroup = new QButtonGroup(this);
    m_alignGroup->setExclusive(true);
    m_alignGroup->addButton(BtnAlignLeft, 0);
    m_alignGroup->addButton(BtnAlignCenter, 1);
    m_alignGroup->addButton(BtnAlignRight, 2);
    BtnAlignLeft->setChecked(true);
    grid->addWidget(GroupSample, 1, 0, 1, 4);

    auto addEdit = [&](int row, const QString &label, const QString &name, bool pixels) {
        grid->addWidget(new QLabel(label, this), row, 0);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        grid->addWidget(edit, row, 1);
        if (pixels)
            grid->addWidget(new QLabel(u"pixels"_s, this), row, 2);
        return edit;
    };
    EditImageWidth = addEdit(2, tr("縮小画像の幅"), u"EditImageWidth"_s, true);
    EditImageHeight = addEdit(3, tr("縮小画像の高さ"), u"EditImageHeight"_s, true);
    EditImagePerLine = addEdit(4, tr("1行あたりの画像数"), u"EditImagePerLine"_s, false);

    grid->addWidget(new QLabel(tr("背景の色"), this), 5, 0);
    BGColorSample = new QLabel(this);
    BGColorSample->setObjectName(u"BGColorSample"_s);
    BGColorSample->setFixedSize(48, 20);
    BGColorSample->setAutoFillBackground(true);
    BGColorSample->setFrameShape(QFrame::Box);
    grid->addWidget(BGColorSample, 5, 1);
    BtnSelectBGColor = new QPushButton(tr("選択"), this);
    BtnSelectBGColor->setObjectName(u"BtnSelectBGColor"_s);
    BtnSelectBGColor->setAutoDefault(false);
    grid->addWidget(BtnSelectBGColor, 5, 2);

    grid->addWidget(new QLabel(tr("JPEGの画質"), this), 6, 0);
    auto *qualityRow = new QHBoxLayout;
    qualityRow->addWidget(new QLabel(tr("サイズ優先"), this));
    JPEGQuality = new QSlider(Qt::Horizontal, this);
    JPEGQuality->setObjectName(u"JPEGQuality"_s);
    // The slider's range is 1 to 99; a stored quality outside it leaves the default of 90.
    JPEGQuality->setRange(1, 99);
    JPEGQuality->setSingleStep(1);
    JPEGQuality->setValue(90);
    qualityRow->addWidget(JPEGQuality, 1);
    qualityRow->addWidget(new QLabel(tr("画質優先"), this));
    LbQuality = new QLabel(this);
    LbQuality->setObjectName(u"LbQuality"_s);
    qualityRow->addWidget(LbQuality);
    grid->addLayout(qualityRow, 6, 1, 1, 3);
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOK = new QPushButton(u"OK"_s, this);
    BtnOK->setObjectName(u"BtnOK"_s);
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(u"Cancel"_s, this);
    BtnCancel->setObjectName(u"BtnCancel"_s);
    BtnCancel->setAutoDefault(false);
    BtnStop = new QPushButton(tr("キャンセル"), this);
    BtnStop->setObjectName(u"BtnStop"_s);
    BtnStop->setAutoDefault(false);
    // The stop button stays hidden until setDrawing(true) shows it in place of the other buttons.
    BtnStop->hide();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnStop);
    layout->addLayout(buttons);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);
    StatusProgressBar1 = new TStatusProgressBar(this);
    StatusProgressBar1->setObjectName(u"StatusProgressBar1"_s);
    StatusProgressBar1->SetStatusBar(StatusBar1);
    StatusProgressBar1->SetPanelIndex(0);
    // This range only shows an empty bar until BarProgress::begin sets the real maximum.
    StatusProgressBar1->setRange(0, 100);
    StatusProgressBar1->setValue(0);

    // Construction: the defaults, then each stored value that exists.
    EditImageWidth->setText(u"120"_s);
    EditImageHeight->setText(u"120"_s);
    EditImagePerLine->setText(u"5"_s);
    bool stored = false;
    {
        ThumbnailSettings settings;
        // When nothing is loaded, m_settings keeps the values it already had and the edits keep
        // the defaults above.
        stored = settings.load(m_store);
        if (stored) {
            // The whole record is kept, so the fonts, colors and filter index loaded here are used
            // by the pickers, the drawing and the save dialog later.
            m_settings = settings;
            EditTitle->setText(settings.title);
            // An alignment outside 0 to 2 is ignored by SetAlignment, so left stays checked.
            SetAlignment(settings.textAlign);
            EditImageWidth->setText(QString::number(settings.imageWidth));
            EditImageHeight->setText(QString::number(settings.imageHeight));
            EditImagePerLine->setText(QString::number(settings.imagePerLine));
            if (settings.jpegQuality >= JPEGQuality->minimum() &&
                settings.jpegQuality <= JPEGQuality->maximum())
                JPEGQuality->setValue(settings.jpegQuality);
        }
    }
    // The background sample is painted from m_settings either way, whether it came from the store
    // or not.
    showBackground();
    TitleSample->setText(EditTitle->text());
    // Without stored settings the sample keeps the dialog's own font.
    if (stored)
        ApplySampleFont(m_settings.titleFont());

    // Width, height and quality share one slot, which both updates the OK rule and shows the
    // quality number.
    connect(EditImageWidth, &QLineEdit::textChanged, this,
            &TFormGenerateThumbnail::EditImageWidthChange);
    connect(EditImageHeight, &QLineEdit::textChanged, this,
            &TFormGenerateThumbnail::EditImageWidthChange);
    connect(JPEGQuality, &QSlider::valueChanged, this,
            &TFormGenerateThumbnail::EditImageWidthChange);
    connect(EditTitle, &QLineEdit::textChanged, this, &TFormGenerateThumbnail::EditTitleChange);
    connect(BtnFont, &QPushButton::clicked, this, &TFormGenerateThumbnail::BtnFontClick);
    connect(BtnSelectBGColor, &QPushButton::clicked, this,
            &TFormGenerateThumbnail::BtnSelectBGColorClick);
    // Each button passes its own alignment number so the sample label is realigned along with the
    // check.
    connect(BtnAlignLeft, &QToolButton::clicked, this, [this] { SetAlignment(0); });
    connect(BtnAlignCenter, &QToolButton::clicked, this, [this] { SetAlignment(1); });
    connect(BtnAlignRight, &QToolButton::clicked, this, [this] { SetAlignment(2); });
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The stop button only raises the flag; the drawing notices it through BarProgress::cancelled.
    connect(BtnStop, &QPushButton::clicked, this, [this] { m_stopRequested = true; });
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Called once so that OK and the quality label match the values filled in above.
    EditImageWidthChange();
}

TFormGenerateThumbnail::~TFormGenerateThumbnail() = default;

void TFormGenerateThumbnail::SetAlignment(int alignment) {
    static const Qt::Alignment sample[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    // Only 0 (left), 1 (center) and 2 (right) exist; any other number changes nothing.
    if (alignment < 0 || alignment > 2)
        return;
    m_alignGroup->button(alignment)->setChecked(true);
    TitleSample->setAlignment(sample[alignment] | Qt::AlignVCenter);
}

// Anything but left or center counts as right, which matches the exclusive group always having one
// button checked.
int TFormGenerateThumbnail::GetAlignment() const {
    if (BtnAlignLeft->isChecked())
        return 0;
    if (BtnAlignCenter->isChecked())
        return 1;
    return 2;
}

void TFormGenerateThumbnail::ApplySampleFont(const QFont &font) {
    QFont sample = font;
    // The sample always uses 12 points, whatever size the title font has in the settings.
    sample.setPointSize(12);
    TitleSample->setFont(sample);
    QPalette palette = TitleSample->palette();
    // The text color comes from the stored Windows color value, converted for the palette.
    palette.setColor(QPalette::WindowText, colorFromWindowsValue(m_settings.fontColor));
    TitleSample->setPalette(palette);
}

void TFormGenerateThumbnail::EditImageWidthChange() {
    // OK needs both sizes above zero: "0" or "abc" in either disables it. Pictures per line is
    // checked only when accepting, in FormClose.
    BtnOK->setEnabled(integerOf(EditImageWidth) > 0 && integerOf(EditImageHeight) > 0);
    LbQuality->setText(QString::number(JPEGQuality->value()));
}

void TFormGenerateThumbnail::EditTitleChange() {
    TitleSample->setText(EditTitle->text());
}

void TFormGenerateThumbnail::BtnFontClick() {
    // The picker opens at the stored face and the stored fontSize.
    QFont font = m_settings.titleFont();
    font.setPointSize(m_settings.fontSize);
    QColor color = colorFromWindowsValue(m_settings.fontColor);
    if (m_fonts->chooseFont(this, font, color)) {
        m_settings.setTitleFont(font);
        // The color is written back only when it changed, so an unchanged pick leaves the stored
        // value as it was.
        if (color != colorFromWindowsValue(m_settings.fontColor))
            m_settings.fontColor = windowsValueFromColor(color);
    }
    // The sample is refreshed even when the picker was cancelled.
    ApplySampleFont(m_settings.titleFont());
}

void TFormGenerateThumbnail::BtnSelectBGColorClick() {
    QColor color = colorFromWindowsValue(m_settings.bgColor);
    if (m_fonts->chooseColor(this, color)) {
        m_settings.bgColor = windowsValueFromColor(color);
        showBackground();
    }
}

void TFormGenerateThumbnail::showBackground() {
    QPalette palette = BGColorSample->palette();
    palette.setColor(QPalette::Window, colorFromWindowsValue(m_settings.bgColor));
    BGColorSample->setPalette(palette);
}

void TFormGenerateThumbnail::done(int result) {
    // m_drawing is true only around drawCatalog; an OK during that time is ignored and anything
    // else just asks the drawing to stop.
    if (m_drawing) {
        // Esc or the window's close box while drawing: stop, and stay open.
        if (result != QDialog::Accepted)
            m_stopRequested = true;
        return;
    }
    // When FormClose refuses, done() returns before QDialog::done, so the dialog stays open.
    if (result == QDialog::Accepted && !FormClose())
        return; // refused options: the dialog stays open with its values
    QDialog::done(result);
}

bool TFormGenerateThumbnail::FormClose() {
    bool perLineIsInteger = false;
    const int perLine = integerOf(EditImagePerLine, &perLineIsInteger);
    // "0", "-3" or "x" are refused here with a message and the dialog stays open.
    if (!perLineIsInteger || perLine < 1) {
        m_prompts->showError(perLineRefusedMessage());
        return false;
    }
    CatalogOptions options;
    options.title = EditTitle->text();
    options.alignment = GetAlignment();
    options.boxWidth = integerOf(EditImageWidth);
    options.boxHeight = integerOf(EditImageHeight);
    options.perLine = perLine;
    options.background = colorFromWindowsValue(m_settings.bgColor);
    options.titleFont = m_settings.titleFont();
    options.textColor = colorFromWindowsValue(m_settings.fontColor);
    // The options are checked against the number of files before any save path is asked for.
    if (const Result<void> usable = checkCatalogOptions(options, m_files.size()); !usable) {
        m_prompts->showError(usable.error());
        return false;
    }

    FileRequest request;
    request.title = tr("サムネイル画像を保存");
    request.filters = {u"Windows Bitmap (*.bmp)"_s, u"JPEG Image (*.jpg)"_s};
    request.filterIndex = m_settings.filterIndex;
    const FileAnswer answer = m_prompts->chooseSaveFile(request);
    // A cancelled save dialog still counts as accepted, so the dialog closes.
    if (!answer.accepted)
        return true; // closes without drawing and without storing settings
    m_settings.filterIndex = answer.filterIndex;
    // The chosen filter index less one is used as the zero-based position in the filter list
    // above, for both the extension and the save format.
    const QString path = applyCatalogExtension(answer.path, answer.filterIndex - 1);

    // The progress reads m_stopRequested, which setDrawing clears just before drawing starts.
    BarProgress progress(StatusProgressBar1, &m_stopRequested);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ComponentPictureLoader loader(m_env.imageComponent());
    setDrawing(true);
    CatalogResult catalog = drawCatalog(m_files, options, loader, progress);
    setDrawing(false);
    // On cancel the cursor and bar are reset and false keeps the dialog open.
    if (catalog.cancelled) {
        // Nothing is written: no file and no settings; the dialog stays with its values.
        QApplication::restoreOverrideCursor();
        StatusProgressBar1->setValue(0);
        return false;
    }
    bool saved = false;
    // Saving is tried only when drawing succeeded; the image is moved into the save.
    if (catalog.ok)
        saved = saveCatalog(m_env.imageComponent(), path, std::move(catalog.image),
                            answer.filterIndex - 1, JPEGQuality->value());
    // The image is released before any message is shown.
    catalog.image = QImage();
    QApplication::restoreOverrideCursor();
    if (!saved)
        m_prompts->showError(catalog.ok ? catalogSaveFailedMessage() : catalog.error);

    // The settings are stored after a failed drawing or save too, but not after a cancel or a
    // refused save dialog.
    m_settings.title = EditTitle->text();
    m_settings.textAlign = GetAlignment();
    m_settings.imageWidth = options.boxWidth;
    m_settings.imageHeight = options.boxHeight;
    m_settings.imagePerLine = perLine;
    m_settings.jpegQuality = JPEGQuality->value();
    // A failed store is shown, but FormClose still returns true and the dialog closes.
    if (const Result<void> stored = m_settings.store(m_store); !stored.ok())
        m_prompts->showError(stored.error());
    return true;
}

void TFormGenerateThumbnail::setDrawing(bool drawing) {
    m_drawing = drawing;
    // The stop flag is cleared at both start and end, so a stop from one run cannot cancel the
    // next.
    m_stopRequested = false;
    // Only the stop button answers while drawing; the settings cannot change under it.
    for (QWidget *widget : findChildren<QWidget *>())
        if (widget != BtnStop && widget != StatusBar1 && widget != StatusProgressBar1 &&
            widget->parentWidget() == this)
            widget->setEnabled(!drawing);
    BtnStop->setVisible(drawing);
    // The stop button is enabled explicitly so it is usable whenever it is shown.
    BtnStop->setEnabled(true);
    // Focus moves to the stop button, since the controls that could hold it are now disabled.
    if (drawing)
        BtnStop->setFocus();
    else
        EditImageWidthChange(); // OK's own rule
}

} // namespace velmora
