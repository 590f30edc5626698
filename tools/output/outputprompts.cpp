#include "tools/output/outputprompts.h"

#include "components/textroom.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

using namespace Qt::StringLiterals;

class DialogPrompts final : public OutputPrompts {
public:
    SaveFileAnswer askSaveFile(QWidget *parent, const SaveFileRequest &request) override {
        QFileDialog dialog(parent, request.title, request.startFolder);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile); // the folder must exist; a new name is fine
        keepFileDialogTextsWhole(&dialog);
        dialog.setNameFilters(request.filters);
        if (request.filterIndex >= 1 && request.filterIndex <= request.filters.size())
            dialog.selectNameFilter(request.filters.at(request.filterIndex - 1));
        SaveFileAnswer answer;
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return answer;
        answer.accepted = true;
        answer.path = dialog.selectedFiles().first();
        answer.filterIndex = int(request.filters.indexOf(dialog.selectedNameFilter())) + 1;
        if (answer.filterIndex < 1)
            answer.filterIndex = 1;
        return answer;
    }
    void showInformation(QWidget *parent, const QString &text) override {
        QMessageBox::information(parent, u"Velmora"_s, text);
    }
    void showError(QWidget *parent, const QString &text) override {
        QMessageBox::critical(parent, u"Velmora"_s, text);
    }
    bool chooseFont(QWidget *parent, QFont &font, QColor &color) override {
        // Qt's font dialog has no colour choice; the font's colour is chosen beside it.
        QDialog dialog(parent);
        dialog.setWindowTitle(QCoreApplication::translate("OutputPrompts", "フォント"));
        auto *layout = new QVBoxLayout(&dialog);
        auto *fonts = new QFontDialog(font, &dialog);
        fonts->setWindowFlags(Qt::Widget);
        fonts->setOptions(QFontDialog::NoButtons);
        layout->addWidget(fonts);
        QColor chosenColor = color;
        auto *colorRow = new QHBoxLayout;
        auto *swatch = new QLabel(&dialog);
        swatch->setFixedSize(48, 20);
        swatch->setAutoFillBackground(true);
        swatch->setFrameShape(QFrame::Box);
        auto paintSwatch = [swatch, &chosenColor] {
            QPalette palette = swatch->palette();
            palette.setColor(QPalette::Window, chosenColor);
            swatch->setPalette(palette);
        };
        paintSwatch();
        auto *colorButton =
            new QPushButton(QCoreApplication::translate("OutputPrompts", "色"), &dialog);
        colorButton->setAutoDefault(false);
        colorRow->addWidget(
            new QLabel(QCoreApplication::translate("OutputPrompts", "色"), &dialog));
        colorRow->addWidget(swatch);
        colorRow->addWidget(colorButton);
        colorRow->addStretch();
        layout->addLayout(colorRow);
        QObject::connect(colorButton, &QPushButton::clicked, &dialog, [&] {
            const QColor picked = QColorDialog::getColor(chosenColor, &dialog);
            if (picked.isValid()) {
                chosenColor = picked;
                paintSwatch();
            }
        });
        auto *buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        font = fonts->currentFont();
        color = chosenColor;
        return true;
    }
    bool chooseColor(QWidget *parent, QColor &color) override {
        const QColor chosen = QColorDialog::getColor(color, parent);
        if (!chosen.isValid())
            return false;
        color = chosen;
        return true;
    }
};

} // namespace

OutputPrompts &dialogPrompts() {
    static DialogPrompts prompts;
    return prompts;
}

} // namespace velmora
